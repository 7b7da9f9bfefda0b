#pragma once
// The script object clsVBS: the one object through which user scripts see the layers. The record
// script runner adds it to the script control as "QVXVBS" with its members global, so scripts call
// `SelectIt`, `Area` or `GetFieldValue` as plain names.
//
// The object keeps only the current layer and record. Members that take LayerNo and FeatNo treat
// a LayerNo of 0 as the current layer, then a FeatNo of 0 as the current record; part, vertex and
// search numbers are used as given. Every index is checked: one that names nothing raises
// "Subscript out of range" (9) in the calling line, except that the vertex readers answer 0,
// IsSelected False, IsDeleted True, and SelectIt, DeleteIt and UnDeleteIt do nothing. Results that
// do not fit their type raise "Overflow" (6). Members work on the layer table directly, record
// nothing for undo and refresh nothing; the runner refreshes after the run.
#include "platform/vbscript/host_object.h"

#include <cstdint>

namespace tables {

class clsVBS : public platform::vbscript::HostObject {
public:
    clsVBS();
    std::string typeName() const override { return "clsVBS"; }

    long LayerNo() const { return layerNo_; }
    long RecNo() const { return recNo_; }
    void setLayerNo(long layer) { layerNo_ = layer; }
    void setRecNo(long record) { recNo_ = record; }

    // The decimal-degree splits (a Double written in the locale's number form and read back first).
    static std::int16_t Degrees(double dd);
    static std::int16_t Minutes(double dd);
    static double Seconds(double dd);

private:
    long layerNo_ = 0;
    long recNo_ = 0;
};

} // namespace tables
