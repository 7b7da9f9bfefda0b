/*
 * Fills in the save dialog's request, deriving the proposed file name from the layer's own path.
 */
#include "exchange/export_file_request.h"

#include "model/current_dir.h"
#include "model/layer_table.h"
#include "model/path_services.h"

namespace exchange {

platform::FileDialogRequest ExportFileRequest(long layer, const std::string& title, const std::string& ext,
                                              const std::string& filter) {
    platform::FileDialogRequest request;
    request.title = title;
    request.defaultExt = ext;
    request.filter = filter;
    request.filterIndex = 1;
    request.initialFolder = model::CurrentDir;
    const std::string base =
        layer > 0 ? model::GetFileBaseName(model::LayerTable[layer].Path) : std::string();
    // The folder is joined without a separator, so CurrentDir has to end with one. Base "roads"
    // and ext "dxf" give "roads.dxf" there.
    request.fileName = model::CurrentDir + base + "." + ext;
    request.overwritePrompt = true;
    return request;
}

} // namespace exchange
