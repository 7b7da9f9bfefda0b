#pragma once
// The VB runtime's number conversions live in "platform/vb_runtime.h" so that the script engine,
// which sits below the model, shares them. Model code keeps using them under model::.
#include "platform/vb_runtime.h"

namespace model {
using platform::DecimalSeparator;
using platform::FormatNumber;
using platform::FormatNumberDot;
using platform::FormatReadBack;
using platform::GeneralNumberText;
using platform::GeneralNumberTextDot;
using platform::IsNumericText;
using platform::NumberParse;
using platform::ParseLocaleNumber;
using platform::RoundHalfEven;
using platform::SetDecimalSeparator;
using platform::ThousandsSeparator;
using platform::ToInteger;
using platform::ToLong;
using platform::TryParseLocaleNumber;
using platform::TryToInteger;
using platform::TryToLong;
using platform::Val;
} // namespace model
