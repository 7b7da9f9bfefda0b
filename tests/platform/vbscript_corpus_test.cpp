// Runs the script corpus: every file under vbscript_corpus/ is one test. A file holds cases; each
// case starts with "=== name" and gets a fresh script control. Directives, one per line:
//   exec: TEXT           runs TEXT (one line) with ExecuteStatement
//   exec<<               runs the following lines up to ">>", joined with CR LF
//   eval: EXPR => TYPE VALUE
//                        evaluates EXPR; TYPE is TypeName of the result, VALUE its text (CStr with
//                        "." as decimal separator); a VALUE in double quotes may hold blanks
//   error: NUMBER LINE DESCRIPTION
//                        the previous exec/eval must have failed with exactly this error
//   output: TEXT         one expected line of what the script printed with Print (compared at the
//                        end of the case)
//   reset                calls Reset (the Print object is added again)
//   separator: C         the decimal separator for the rest of the case
// Lines starting with "#" and blank lines outside exec<< blocks are ignored.
#include "platform/vb_runtime.h"
#include "platform/vbscript/script_control.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace vbs = platform::vbscript;

namespace {

std::filesystem::path corpusDir() {
    return std::filesystem::path(VEXIL_SOURCE_DIR) / "tests/platform/vbscript_corpus";
}

std::vector<std::string> corpusFiles() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(corpusDir()))
        if (entry.path().extension() == ".vbt") files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Print: the corpus's way to see output.
class Printer : public vbs::HostObject {
public:
    Printer() {
        addMember("Print", 1, 1, [this](vbs::Arguments& a) {
            const vbs::Variant& v = a.at(0);
            lines.push_back(v.isNull() ? "Null" : vbs::toText(v, '.'));
            return vbs::Variant();
        });
    }
    std::vector<std::string> lines;
};

std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::string unquote(const std::string& s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

struct CaseState {
    std::unique_ptr<vbs::ScriptControl> control;
    std::shared_ptr<Printer> printer;
    std::vector<std::string> expectedOutput;
    bool lastOk = true;
    bool lastChecked = true;
    int lastLine = 0;
    std::string lastWhat;
};

class VbscriptCorpus : public ::testing::TestWithParam<std::string> {};

void addPrinter(CaseState& c) {
    c.printer = std::make_shared<Printer>();
    c.control->AddObject("Out", c.printer, true);
}

void finishCase(CaseState& c, const std::string& name) {
    if (!c.control) return;
    SCOPED_TRACE("case: " + name);
    if (!c.lastChecked && !c.lastOk)
        ADD_FAILURE() << "unexpected error at file line " << c.lastLine << " (" << c.lastWhat
                      << "): " << c.control->Error().Number << " " << c.control->Error().Description
                      << " line " << c.control->Error().Line;
    EXPECT_EQ(c.printer->lines, c.expectedOutput);
}

TEST_P(VbscriptCorpus, File) {
    std::ifstream in(corpusDir() / GetParam(), std::ios::binary);
    ASSERT_TRUE(in) << GetParam();
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    // Each case starts under "." as the locale's decimal separator; the suite's own is restored.
    struct Restore {
        char sep = platform::DecimalSeparator();
        ~Restore() { platform::SetDecimalSeparator(sep); }
    } restore;
    CaseState c;
    std::string caseName;
    int cases = 0;
    auto unexpectedFailure = [&] {
        if (!c.lastChecked && !c.lastOk)
            ADD_FAILURE() << "case " << caseName << ", file line " << c.lastLine << " (" << c.lastWhat
                          << "): unexpected error " << c.control->Error().Number << " "
                          << c.control->Error().Description << " line " << c.control->Error().Line;
        c.lastChecked = true;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        int fileLine = static_cast<int>(i + 1);
        if (line.rfind("===", 0) == 0) {
            unexpectedFailure();
            finishCase(c, caseName);
            caseName = trim(line.substr(3));
            c = CaseState();
            platform::SetDecimalSeparator('.');
            c.control = std::make_unique<vbs::ScriptControl>();
            addPrinter(c);
            ++cases;
            continue;
        }
        std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        ASSERT_TRUE(c.control) << "directive before the first case at line " << fileLine;
        SCOPED_TRACE("case: " + caseName + ", file line " + std::to_string(fileLine));
        if (t.rfind("exec<<", 0) == 0) {
            unexpectedFailure();
            std::string text;
            bool first = true;
            for (++i; i < lines.size() && trim(lines[i]) != ">>"; ++i) {
                if (!first) text += "\r\n";
                text += lines[i];
                first = false;
            }
            c.lastOk = c.control->ExecuteStatement(text);
            c.lastChecked = false;
            c.lastLine = fileLine;
            c.lastWhat = "exec block";
        } else if (t.rfind("exec:", 0) == 0) {
            unexpectedFailure();
            c.lastOk = c.control->ExecuteStatement(trim(t.substr(5)));
            c.lastChecked = false;
            c.lastLine = fileLine;
            c.lastWhat = t;
        } else if (t.rfind("eval:", 0) == 0) {
            unexpectedFailure();
            std::string body = t.substr(5);
            std::size_t arrow = body.rfind("=>");
            std::string expr = trim(arrow == std::string::npos ? body : body.substr(0, arrow));
            vbs::Variant result;
            c.lastOk = c.control->Eval(expr, result);
            c.lastLine = fileLine;
            c.lastWhat = t;
            c.lastChecked = arrow == std::string::npos;
            if (arrow == std::string::npos) continue; // an error line follows
            std::string expected = trim(body.substr(arrow + 2));
            std::size_t space = expected.find(' ');
            std::string type = space == std::string::npos ? expected : expected.substr(0, space);
            std::string value = space == std::string::npos ? "" : unquote(trim(expected.substr(space + 1)));
            if (!c.lastOk) {
                ADD_FAILURE() << expr << ": error " << c.control->Error().Number << " "
                              << c.control->Error().Description;
                c.lastChecked = true;
                continue;
            }
            c.lastChecked = true;
            EXPECT_EQ(vbs::typeName(result), type) << expr;
            std::string text;
            if (result.isNull())
                text = "Null";
            else if (result.isObject() || result.isArray())
                text = "";
            else
                text = vbs::toText(result, '.');
            EXPECT_EQ(text, value) << expr;
        } else if (t.rfind("error:", 0) == 0) {
            std::istringstream fields(t.substr(6));
            int number = 0, errLine = 0;
            fields >> number >> errLine;
            std::string description;
            std::getline(fields, description);
            EXPECT_FALSE(c.lastOk) << "expected error " << number << " after file line " << c.lastLine;
            EXPECT_EQ(c.control->Error().Number, number) << c.control->Error().Description;
            EXPECT_EQ(c.control->Error().Line, errLine);
            EXPECT_EQ(c.control->Error().Description, trim(description));
            c.lastChecked = true;
        } else if (t.rfind("output:", 0) == 0) {
            c.expectedOutput.push_back(unquote(trim(t.substr(7))));
        } else if (t == "reset") {
            unexpectedFailure();
            c.control->Reset();
            auto kept = c.printer->lines;
            addPrinter(c);
            c.printer->lines = kept;
        } else if (t.rfind("separator:", 0) == 0) {
            platform::SetDecimalSeparator(trim(t.substr(10))[0]);
        } else {
            ADD_FAILURE() << "unknown directive at line " << fileLine << ": " << t;
        }
    }
    unexpectedFailure();
    finishCase(c, caseName);
    EXPECT_GT(cases, 0) << "no cases in " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Files, VbscriptCorpus, ::testing::ValuesIn(corpusFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = std::filesystem::path(info.param).stem().string();
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

} // namespace
