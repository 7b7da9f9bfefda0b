#pragma once
// The VB runtime's date serials live in "platform/vb_dates.h" so that the script engine, which sits
// below the model, shares them. Model code keeps using them under model::.
#include "platform/vb_dates.h"

namespace model {
using platform::DateParts;
using platform::DateTimeText;
using platform::IsDateText;
using platform::kFirstDateSerial;
using platform::kLastDateSerial;
using platform::LongTimeText;
using platform::Now;
using platform::ShortDateText;
using platform::TimeSerial;
using platform::Today;
using platform::TryDateSerial;
using platform::TryMakeDate;
using platform::TryParseDateText;
using platform::TrySplitDate;
using platform::Weekday;
} // namespace model
