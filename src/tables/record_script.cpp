#include "tables/record_script.h"

#include "model/busy_stop.h"
#include "model/dbf_fields.h"
#include "model/dbf_file.h"
#include "model/extents.h"
#include "model/image_placement.h"
#include "model/layer_record.h"
#include "model/layer_table.h"
#include "model/model_host.h"
#include "model/progress_panel.h"
#include "model/text_file.h"
#include "platform/coarse_clock.h"
#include "platform/dialogs.h"
#include "platform/url_fetch.h"
#include "platform/vb_dates.h"
#include "platform/vb_runtime.h"
#include "platform/vbscript/errors.h"
#include "platform/vbscript/parser.h"
#include "platform/visible_text.h"
#include "tables/script_object.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace tables {

namespace vbs = platform::vbscript;
using vbs::Variant;

namespace {

const std::string CrLf = "\r\n";
// How often a run lets the event loop turn (a click on Terminate is seen within this).
constexpr auto YieldInterval = std::chrono::milliseconds(20);
// A layer name in the start-script question is cut to this many characters.
constexpr std::size_t ShownNameLength = 80;

// Start scripts the user confirmed since the project was opened: address and a hash of the text.
std::set<std::pair<std::string, std::uint64_t>>& confirmedScripts() {
    static std::set<std::pair<std::string, std::uint64_t>> confirmed;
    return confirmed;
}

// The addresses the user agreed to fetch a start script from.
std::set<std::string>& confirmedAddresses() {
    static std::set<std::string> confirmed;
    return confirmed;
}

std::uint64_t textHash(const std::string& text) {
    // FNV-1a: the confirmation is asked again when a served text changes by any byte.
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Every LF that does not follow a CR becomes CR LF (the engine and the line texts count the same
// lines either way; the text the runner shows is the one the Windows form of a script would give).
std::string normaliseLineEnds(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

std::string_view rtrimBlanks(std::string_view text) {
    const auto end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// Field k's bytes as they stand in the record buffer (fewer when the buffer is short).
std::string_view fieldBytes(long layer, int k) {
    const model::LayerDbfState& t = model::LayerTable[layer].Table;
    if (k < 0 || static_cast<std::size_t>(k) >= t.Fields.size()) return {};
    const model::DbfFieldDesc& d = t.Fields[static_cast<std::size_t>(k)];
    if (d.FieldLength <= 0 || d.FieldStart < 0) return {};
    const auto start = static_cast<std::size_t>(d.FieldStart);
    if (start >= t.RecordBuffer.size()) return {};
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(d.FieldLength), t.RecordBuffer.size() - start);
    return {reinterpret_cast<const char*>(t.RecordBuffer.data() + start), n};
}

enum class FieldKind { Numeric, Date, Text };

FieldKind kindOf(long layer, int k) {
    const std::string type = model::GetFieldTypeName(layer, k);
    if (type == "Numeric") return FieldKind::Numeric;
    if (type == "Date") return FieldKind::Date;
    return FieldKind::Text;
}

// The value a field variable starts with, as the literal of its assignment line would give it:
// whole numbers up to 32767 are Integers, up to 2147483647 Longs, others Doubles.
Variant numberVariant(double v) {
    const double magnitude = v < 0 ? -v : v;
    // A whole number within the Long range prints without "." or "E"; only other values need the
    // text to tell (a fraction below the printed precision prints as a whole number).
    const bool whole = std::floor(v) == v && magnitude <= 2147483647.0;
    const bool isFloat = !whole && platform::GeneralNumberTextDot(v).find_first_of(".E") != std::string::npos;
    if (!isFloat && magnitude <= 32767) return Variant::integer(static_cast<std::int16_t>(v));
    if (!isFloat && magnitude <= 2147483647.0) return Variant::longValue(static_cast<std::int32_t>(v));
    return Variant::dbl(v);
}

// The number of a stored numeric field: plain digits with an optional sign and point are read
// directly; anything else as the locale's text. False when it is no number.
bool storedNumber(long layer, int k, double& v) {
    const std::string_view bytes = fieldBytes(layer, k);
    const auto first = bytes.find_first_not_of(' '), last = bytes.find_last_not_of(' ');
    if (first == std::string_view::npos) return false; // blank (the text form reads no number either)
    const char* b = bytes.data() + first;
    const char* e = bytes.data() + last + 1;
    bool plain = true, point = false;
    for (const char* p = b; p < e && plain; ++p) {
        if (*p == '.')
            plain = !point, point = true;
        else
            plain = std::isdigit(static_cast<unsigned char>(*p)) || (p == b && *p == '-' && e - b > 1);
    }
    if (plain && std::from_chars(b, e, v).ptr == e) return true;
    return platform::TryParseLocaleNumber(model::GetDbfFieldText(layer, k), v);
}

// The value of field k in the record buffer, and its literal in the record's text. Texts are
// decoded from the table's code page (page).
Variant fieldValue(long layer, int k, FieldKind kind, platform::CodePage page, std::string* literal) {
    if (kind == FieldKind::Numeric) {
        double v = 0;
        if (!storedNumber(layer, k, v)) v = 0;
        if (literal) *literal = platform::GeneralNumberTextDot(v);
        return numberVariant(v);
    }
    if (kind == FieldKind::Date) {
        const std::string text = platform::decodeCodePage(page, model::GetDbfFieldText(layer, k));
        double serial = 0;
        if (!model::parseShownDate(text, serial)) serial = 0;
        const double day = std::floor(serial);
        if (literal) *literal = platform::GeneralNumberTextDot(day);
        return numberVariant(day);
    }
    // No page decodes a byte other than 0x20 to a blank, nor 0x20 to anything else: the trailing
    // blanks go before the decoding. Every page decodes ASCII as it stands.
    const std::string_view bytes = rtrimBlanks(fieldBytes(layer, k));
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
    std::string value = ascii ? std::string(bytes) : platform::decodeCodePage(page, bytes);
    if (literal) {
        // Quotes doubled; a CR or LF closes the literal and joins as vbCr / vbLf, so the line stays one.
        std::string s = "\"";
        for (char c : value) {
            if (c == '"')
                s += "\"\"";
            else if (c == '\r')
                s += "\" & vbCr & \"";
            else if (c == '\n')
                s += "\" & vbLf & \"";
            else
                s += c;
        }
        *literal = s + "\"";
    }
    return Variant::string(std::move(value));
}

// The script text after the prologue: start script, CR LF, per-record script, CR LF.
std::string scriptBody(long layer) {
    const model::LayerRecord& l = model::LayerTable[layer];
    return l.StartScriptText + CrLf + normaliseLineEnds(l.RecordScript) + CrLf;
}

int prologueLineCount(long layer) {
    return 2 + 2 * model::LayerTable[layer].Table.FieldCount;
}

void logScriptError(long layer, long r, const std::string& description, const std::string& lineText) {
    model::LogMessage(" *** Run VB Script in Layer : " + model::LayerTable[layer].Name +
                      "  Record Number : " + std::to_string(r) + "  Error : " + description +
                      "  in Line : " + lineText + " *** ");
}

// Line `line` of record r's text (the last line for 0 or a line beyond the text).
std::string lineOfRecordText(long layer, long r, long line) {
    const std::string text = RecordScriptText(layer, r);
    return model::GetTextLine(text, line > 0 ? line : 0x7fffffff);
}

class DialogsScriptUi : public vbs::ScriptUi {
public:
    int msgBox(const std::string& prompt, int buttons, const std::string& title) override {
        platform::MessageButtons b = platform::MessageButtons::Ok;
        if ((buttons & 7) == 3) b = platform::MessageButtons::YesNoCancel;
        if ((buttons & 7) == 4) b = platform::MessageButtons::YesNo;
        platform::MessageIcon icon = platform::MessageIcon::None;
        switch (buttons & 0x70) {
        case 16:
            icon = platform::MessageIcon::Critical;
            break;
        case 32:
            icon = platform::MessageIcon::Question;
            break;
        case 48:
            icon = platform::MessageIcon::Warning;
            break;
        case 64:
            icon = platform::MessageIcon::Information;
            break;
        }
        switch (platform::dialogs().messageBox(prompt, title, b, icon)) {
        case platform::MessageResult::Yes:
            return 6;
        case platform::MessageResult::No:
            return 7;
        case platform::MessageResult::Cancel:
            return 2;
        default:
            return 1;
        }
    }
    bool inputBox(const std::string& prompt, const std::string& title, const std::string& defaultText,
                  std::string& answer) override {
        platform::InputBoxResult r = platform::dialogs().inputBox({prompt, title, defaultText});
        answer = r.text;
        return r.accepted;
    }
};

// One field as the run handles it.
struct RunField {
    int k = 0;
    std::string name; // trimmed
    FieldKind kind = FieldKind::Text;
    int length = 0, decimals = 0;
    vbs::GlobalVariable var; // the field's variable, once the first record declared it
    Variant start;           // the value the current record gave it
};

// The same type and value: a variable the script did not assign, or assigned its own value.
bool sameValue(const Variant& a, const Variant& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
    case vbs::VType::Integer:
        return a.i == b.i;
    case vbs::VType::Long:
        return a.l == b.l;
    case vbs::VType::Double:
        return a.d == b.d;
    case vbs::VType::String:
        return a.s == b.s;
    default:
        return false;
    }
}

// A whole number of a numeric field with no decimals as the bytes the field's text form would
// store (its digits right-aligned); false for any other value or a number too wide, which take the
// general way.
bool storeWholeNumber(long layer, const RunField& f, const Variant& v) {
    double d = 0;
    if (v.type == vbs::VType::Integer)
        d = v.i;
    else if (v.type == vbs::VType::Long)
        d = v.l;
    else if (v.type == vbs::VType::Double)
        d = v.d;
    else
        return false;
    if (f.decimals != 0 || std::floor(d) != d || !(std::fabs(d) < 1e15)) return false;
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(d)).ptr;
    const auto n = static_cast<std::size_t>(end - digits);
    const auto len = static_cast<std::size_t>(f.length);
    char bytes[256]; // a dBASE field holds at most 255 bytes
    if (n > len || len > sizeof bytes) return false;
    std::memset(bytes, ' ', len - n);
    std::memcpy(bytes + (len - n), digits, n);
    model::SetFieldBytes(layer, f.k, std::string_view(bytes, len));
    return true;
}

// Stores the value a script left in a field. False (after the notice) when a text cannot be
// written in the table's code page, or a date field got no number.
enum class StoreResult { Stored, NoDate, NotInCodePage };
StoreResult storeScriptValue(long layer, const RunField& f, const std::string& text, char sep) {
    if (f.kind == FieldKind::Date) {
        double day = 0;
        if (platform::ParseLocaleNumber(text, sep, day) != platform::NumberParse::Ok)
            return StoreResult::NoDate;
        platform::DateParts p;
        if (day > 0 && platform::TrySplitDate(std::floor(day), p)) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", p.day, p.month, p.year);
            model::SetFieldValue(layer, f.k, buf);
        }
        return StoreResult::Stored;
    }
    if (f.kind == FieldKind::Numeric) {
        model::SetFieldValue(layer, f.k, text);
        return StoreResult::Stored;
    }
    return model::SetFieldTypedValue(layer, f.k, text) ? StoreResult::Stored : StoreResult::NotInCodePage;
}

} // namespace

std::string RecordScriptText(long layer, long r) {
    const model::LayerRecord& l = model::LayerTable[layer];
    std::string text = "SetLayerNo " + std::to_string(layer) + CrLf + "SetRecNo " + std::to_string(r);
    const platform::CodePage page = model::TableCodePage(layer);
    for (int k = 1; k <= l.Table.FieldCount; ++k) {
        const std::string name = platform::TrimBlanks(model::GetFieldName(layer, k));
        std::string literal;
        fieldValue(layer, k, kindOf(layer, k), page, &literal);
        text += CrLf + "Dim " + name + CrLf + name + " = " + literal;
    }
    return text + CrLf + scriptBody(layer);
}

void ScriptHostSettings(vbs::ScriptControl& control, const std::shared_ptr<clsVBS>& object, long layer) {
    control.Reset();
    control.setLanguage("VBScript");
    control.setAllowUI(true);
    control.setUi(&scriptDialogsUi());
    control.AddObject("QVXVBS", object, true);
    control.setAbortCheck([layer] {
        model::YieldToEvents();
        return model::IsLayerStopRequested(layer);
    });
}

bool FetchLayerScriptUrl(long layer, StartScriptConsent consent, std::string& error) {
    if (!model::IsLayerSlot(layer) || model::LayerTable[layer].LoadState == model::LayerNotLoaded)
        return true;
    model::LayerRecord& l = model::LayerTable[layer];
    l.StartScriptText.clear();
    const std::string address = platform::TrimBlanks(l.StartScriptUrl);
    if (address.empty()) return true;
    // Nothing is fetched before the user agreed to this address: a stranger's project must not
    // make the program contact a server, and a scheduled run never asks.
    // The project's texts are shown on one line each with nothing hidden, the address first: a
    // layer name cannot push the address out of sight or show another one in its place.
    const std::string shownAddress = platform::visibleText(address);
    const std::string shownName = platform::visibleText(l.Name, ShownNameLength);
    const std::string unconfirmed = "Start Script " + shownAddress + " has not been confirmed";
    auto ask = [&](const std::string& why) {
        if (consent == StartScriptConsent::Refuse) return false;
        return platform::dialogs().messageBox(
                   "Start script: " + shownAddress + "\r\n\r\nLayer " + shownName +
                       " runs the start script from this address " + why + ". Run it ?",
                   shownName + " : Data Table Message Box ", platform::MessageButtons::YesNo,
                   platform::MessageIcon::Question) == platform::MessageResult::Yes;
    };
    const bool addressKnown = confirmedAddresses().count(address) != 0;
    if (!addressKnown && !ask("that has not run before; it is fetched only if you agree")) {
        error = unconfirmed;
        return false;
    }
    model::LogMessage("Fetching Start Script of Layer " + shownName + " from " + shownAddress);
    platform::UrlFetchResult fetched = platform::fetchUrl(address);
    if (!fetched.ok) {
        error = "Start Script " + shownAddress + " : " + fetched.error;
        return false;
    }
    const std::string text = normaliseLineEnds(fetched.bytes);
    const auto key = std::make_pair(address, textHash(text));
    // A text that changed since it was confirmed is asked about again.
    if (!confirmedScripts().count(key) && addressKnown && !ask("that has changed since it last ran")) {
        error = unconfirmed;
        return false;
    }
    confirmedAddresses().insert(address);
    confirmedScripts().insert(key);
    for (int turn = 0; turn < 5; ++turn)
        model::YieldToEvents();
    // The layer may have gone while the event loop ran.
    if (!model::IsLayerSlot(layer)) return false;
    model::LayerTable[layer].StartScriptText = text;
    return true;
}

bool RunLayerScript(long layer, vbs::ScriptControl& control, clsVBS& object, model::ProgressPanel* panel,
                    bool quiet, long from, long to, StartScriptConsent consent) {
    if (!model::IsLayerSlot(layer) || model::LayerTable[layer].LoadState == model::LayerNotLoaded)
        return true;
    model::LayerBusyGuard busy(layer, RunScriptFunction);
    model::ProgressReport progress(panel, quiet);
    long r = 0;
    // Ends the run with the error report; the records before r keep their new values.
    auto fail = [&](const std::string& description, const std::string& lineText) {
        logScriptError(layer, r, description, lineText);
        if (model::IsLayerSlot(layer)) model::LayerTable[layer].StartScriptText.clear();
        return false;
    };

    std::string fetchError;
    if (!FetchLayerScriptUrl(layer, consent, fetchError)) return fail(fetchError, "");
    const long count = model::LayerTable[layer].Table.RecordCount;
    if (count < 1) return true;

    progress.start(0, static_cast<int>(count), RunScriptFunction);
    if (from < 1 || from > count) from = 1;
    if (to < 1 || to > count) to = count;
    if (from > to) std::swap(from, to);

    const int prologueLines = prologueLineCount(layer);
    std::vector<RunField> fields;
    int badField = 0; // the first field whose name no script can declare
    for (int k = 1; k <= model::LayerTable[layer].Table.FieldCount; ++k) {
        RunField f;
        f.k = k;
        f.name = platform::TrimBlanks(model::GetFieldName(layer, k));
        f.kind = kindOf(layer, k);
        f.length = model::GetFieldLength(layer, k);
        f.decimals = model::GetFieldDecimals(layer, k);
        if (badField == 0 && !vbs::isPlainIdentifier(f.name)) badField = k;
        fields.push_back(std::move(f));
    }
    const std::string body = scriptBody(layer);
    const auto compiled = control.Compile(body);
    const char sep = platform::DecimalSeparator();
    // The page is read from the files once: nothing a script does can change them.
    const platform::CodePage page = model::TableCodePage(layer);
    auto lastYield = platform::CoarseClock::now();
    // One memory budget for the whole run, its zero taken before the first record: what a script
    // keeps in its variables from record to record adds up.
    vbs::SharedMemoryBudget budget(control);

    for (r = from; r <= to; ++r) {
        model::ReadDbfRecord(layer, r - 1);
        if (badField > 0) {
            // A name from the file never becomes program text: the record fails as its Dim line would.
            const std::string& name = fields[static_cast<std::size_t>(badField - 1)].name;
            const bool startsName = !name.empty() && std::isalpha(static_cast<unsigned char>(name[0])) &&
                                    !vbs::isReservedWord(vbs::toLowerAscii(name));
            return fail(
                vbs::errorText(startsName ? vbs::err::ExpectedEndOfStatement : vbs::err::ExpectedIdentifier),
                lineOfRecordText(layer, r, 1 + 2 * badField));
        }
        if (!compiled)
            return fail(control.Error().Description,
                        lineOfRecordText(layer, r, prologueLines + control.Error().Line));

        object.setLayerNo(layer);
        object.setRecNo(r);
        // The variables are looked up by name for the first record only.
        for (RunField& f : fields) {
            bool declared = false;
            f.start = fieldValue(layer, f.k, f.kind, page, nullptr);
            if (f.var)
                declared = control.SetGlobal(f.var, f.start);
            else
                declared = static_cast<bool>(f.var = control.DeclareGlobalVariable(f.name, f.start));
            if (!declared) return fail(control.Error().Description, lineOfRecordText(layer, r, 2 + 2 * f.k));
        }
        if (!control.Run(*compiled)) {
            const int line = control.Error().Line;
            return fail(control.Error().Description,
                        lineOfRecordText(layer, r, line > 0 ? prologueLines + line : 0));
        }
        if (!model::IsLayerSlot(layer) || model::LayerTable[layer].LoadState == model::LayerNotLoaded)
            return true;
        // A script that read another row (GetFieldValue) moved the record buffer: the values go
        // back into this record's own row, never into the one read last.
        if (model::LayerTable[layer].Table.CurrentRecord != r - 1) model::ReadDbfRecord(layer, r - 1);

        // Only the values the script changed are stored; every other field keeps its bytes.
        for (const RunField& f : fields) {
            const Variant& v = control.GlobalValue(f.var);
            if (sameValue(v, f.start)) continue;
            if (f.kind == FieldKind::Numeric && storeWholeNumber(layer, f, v)) continue;
            std::string text;
            try {
                text = vbs::toText(v, sep);
            } catch (const vbs::ScriptError& e) {
                return fail(e.description, lineOfRecordText(layer, r, 0));
            }
            switch (storeScriptValue(layer, f, text, sep)) {
            case StoreResult::NoDate:
                return fail(vbs::errorText(vbs::err::TypeMismatch), lineOfRecordText(layer, r, 0));
            case StoreResult::NotInCodePage:
                return fail("Value of Field " + f.name + " cannot be written in the code page of the Table",
                            lineOfRecordText(layer, r, 0));
            default:
                break;
            }
        }
        // An image layer's control points move its corners there. A record that cannot be stored
        // (a full disk) ends the run: every later one would fail the same way.
        if (!model::commitDbfRecordChecked(layer, r - 1))
            return fail("The record could not be stored in the Table", "");
        model::ExpandLayerBoxByFeature(layer, r);
        // The event loop runs a few times a second (the stop is seen at once, a click within that).
        const auto now = platform::CoarseClock::now();
        if (now - lastYield >= YieldInterval) {
            model::YieldToEvents();
            lastYield = platform::CoarseClock::now();
        }
        if (model::CheckLayerStop(layer)) break;
        progress.step(static_cast<int>(r));
    }
    if (!model::IsLayerSlot(layer)) return true;
    model::RecalcLayerExtent(layer);
    if (model::LayerTable[layer].LoadState == model::LayerImageLoaded) model::RectifyImageLayer(layer);
    model::LayerTable[layer].StartScriptText.clear();
    return true;
}

void ClearStartScriptConfirmations() {
    confirmedScripts().clear();
    confirmedAddresses().clear();
}

vbs::ScriptUi& scriptDialogsUi() {
    static DialogsScriptUi ui;
    return ui;
}

} // namespace tables
