// The record script runner on a layer of 30 records (ID N10, NAME C254, DATE D, CODE C9,
// VAL N10.2): values in and out of the script, the error report, the range, the start script with
// its confirmation, the stop request, and real layers read back by GDAL under "." and ",".
#include "model/busy_stop.h"
#include "model/layer_lifecycle.h"
#include "model/measures.h"
#include "model/spheroid_table.h"
#include "ogr_oracle.h"
#include "platform/do_events.h"
#include "platform/scripted_dialogs.h"
#include "platform/url_fetch.h"
#include "platform/vbscript/script_control.h"
#include "table_fixture.h"
#include "tables/record_script.h"
#include "tables/script_object.h"
#include "view/map_navigation.h"

#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace tabletest {
namespace {

using tables::StartScriptConsent;

class RecordScriptTest : public TableFixture {
protected:
    void SetUp() override {
        view::ClearMapViewState();
        TableFixture::SetUp();
        previousPump = platform::setDoEventsHook([this] {
            if (onYield) onYield();
        });
        tables::ClearStartScriptConfirmations();
        object = std::make_shared<tables::clsVBS>();
    }
    void TearDown() override {
        platform::setDoEventsHook(previousPump);
        TableFixture::TearDown();
    }
    bool run(long layer, const std::string& script, long from = 0, long to = 0,
             StartScriptConsent consent = StartScriptConsent::Ask) {
        model::LayerTable[layer].RecordScript = script;
        tables::ScriptHostSettings(sc, object, layer);
        return tables::RunLayerScript(layer, sc, *object, &panel, false, from, to, consent);
    }
    // The error reports logged, in order.
    std::vector<std::string> reports() const {
        std::vector<std::string> out;
        for (const auto& l : host.log)
            if (l.rfind(" *** Run VB Script in Layer", 0) == 0) out.push_back(l);
        return out;
    }
    // A layer whose only field has the given name, with 2 rows.
    void makeNamedField(long i, const std::string& name) {
        const std::string shp = makePointLayer(i, "named", 2);
        model::InitDbfHeader(i);
        model::AddDbfField(i, name, "N", 5, 0);
        model::WriteDbfHeader(i, shp);
        for (long r = 0; r < 2; ++r) {
            model::BlankRecordBuffer(i);
            model::WriteDbfRecord(i, r);
        }
        model::SetDbfRecordCount(i, 2);
        model::CloseDbf(i);
        model::OpenDbf(i, shp);
    }

    platform::vbscript::ScriptControl sc;
    std::shared_ptr<tables::clsVBS> object;
    RecordingPanel panel;
    std::function<void()> onYield;
    std::function<void()> previousPump;
};

TEST_F(RecordScriptTest, WithoutAScriptNoRecordIsWritten) {
    makeTable(1, 30);
    ASSERT_TRUE(run(1, ""));
    EXPECT_FALSE(model::LayerTable[1].Table.TableModified);
    EXPECT_EQ(cell(1, 0, 5), "1.5");
    EXPECT_EQ(cell(1, 1, 5), ""); // a blank number arrives as 0 and, left alone, stays blank
    EXPECT_EQ(cell(1, 0, 3), "01/03/2020");
    EXPECT_EQ(cell(1, 29, 3), "/  /"); // a blank date (day 0) is not written
    EXPECT_EQ(cell(1, 4, 2), "name 5");
    EXPECT_FALSE(model::IsLayerBusy(1));
    EXPECT_TRUE(reports().empty());
}

TEST_F(RecordScriptTest, FieldsArriveAsVariablesAndGoBackIntoTheirRecords) {
    makeTable(1, 30);
    ASSERT_TRUE(run(1, "VAL = VAL * 2 + ID\nDATE = DATE + 1\nCODE = \"r\" & GetRecNo & \"-\" & RecordsCount\n"
                       "NAME = GetFieldValue(\"NAME\", 30)"));
    EXPECT_EQ(cell(1, 0, 5), "4");
    EXPECT_EQ(cell(1, 0, 3), "02/03/2020");
    EXPECT_EQ(cell(1, 27, 3), "29/03/2020");
    EXPECT_EQ(cell(1, 29, 3), "31/12/1899"); // day 0 + 1
    EXPECT_EQ(cell(1, 6, 4), "r7-30");
    // Reading another row in the script does not move this record's values into that row.
    EXPECT_EQ(cell(1, 6, 2), "name 30");
    EXPECT_EQ(cell(1, 6, 1), "7");
    EXPECT_EQ(cell(1, 29, 2), "name 30");
}

TEST_F(RecordScriptTest, ATextWithAQuoteAndACarriageReturnRoundTrips) {
    makeTable(1, 3);
    model::ReadDbfRecord(1, 0);
    model::SetFieldValue(1, 2, "say \"hi\"\rnow  ");
    model::CommitDbfRecord(1, 0);
    ASSERT_TRUE(run(1, ""));
    model::ReadDbfRecord(1, 0);
    EXPECT_EQ(platform::TrimBlanks(model::GetDbfFieldText(1, 2)), "say \"hi\"\rnow");
    const std::string text = tables::RecordScriptText(1, 1);
    EXPECT_NE(text.find("\r\nNAME = \"say \"\"hi\"\"\" & vbCr & \"now\"\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("SetLayerNo 1\r\nSetRecNo 1\r\nDim ID\r\nID = 1\r\n", 0), 0u);
}

TEST_F(RecordScriptTest, AFailingLineIsReportedVerbatimAndEndsTheRun) {
    const struct {
        const char* script;
        const char* report;
    } cases[] = {
        {"VAL = 7\nX = 1 / 0",
         " *** Run VB Script in Layer : layer1.shp  Record Number : 1  Error : Division by zero"
         "  in Line : X = 1 / 0 *** "},
        {"VAL = 7\r\nX = (1", " *** Run VB Script in Layer : layer1.shp  Record Number : 1  Error : Expected "
                              "')'  in Line : X = (1 *** "},
        {"If ID = 3 Then DATE = \"soon\"",
         " *** Run VB Script in Layer : layer1.shp  Record Number : 3  Error : "
         "Type mismatch  in Line :  *** "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        host.log.clear();
        makeTable(1, 5);
        EXPECT_FALSE(run(1, c.script));
        EXPECT_EQ(reports(), std::vector<std::string>{c.report});
        EXPECT_EQ(cell(1, 4, 5), "5.5"); // the run ended before the last record
        EXPECT_FALSE(model::IsLayerBusy(1));
    }
    EXPECT_EQ(cell(1, 1, 5), ""); // a blank value no record changed stays blank
}

TEST_F(RecordScriptTest, AFieldNameNoScriptCanDeclareFailsRecordOneOnItsDimLine) {
    for (const char* name : {"END", "1ST"}) {
        SCOPED_TRACE(name);
        host.log.clear();
        makeNamedField(2, name);
        EXPECT_FALSE(run(2, "MsgBox 1"));
        EXPECT_EQ(reports(),
                  std::vector<std::string>{" *** Run VB Script in Layer : named.shp  Record Number : 1  "
                                           "Error : Expected identifier  in Line : Dim " +
                                           std::string(name) + " *** "});
        EXPECT_FALSE(model::LayerTable[2].Table.TableModified);
    }
}

TEST_F(RecordScriptTest, ARangeIsClampedAndTurnedRound) {
    makeTable(1, 10);
    ASSERT_TRUE(run(1, "VAL = 100", 7, 3));
    for (long r = 1; r <= 10; ++r)
        EXPECT_EQ(cell(1, r - 1, 5) == "100", r >= 3 && r <= 7) << r;
    ASSERT_TRUE(run(1, "VAL = 200", -4, 99));
    EXPECT_EQ(cell(1, 0, 5), "200");
    EXPECT_EQ(cell(1, 9, 5), "200");
}

TEST_F(RecordScriptTest, AStopRequestEndsAnEndlessScriptWithTheInterruptReport) {
    makeTable(1, 3);
    int turns = 0;
    onYield = [&] {
        if (++turns == 3) model::SetLayerStop(1, true);
    };
    EXPECT_FALSE(run(1, "Do\r\nLoop"));
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_NE(reports()[0].find("Record Number : 1  Error : User interrupt occurred  in Line : "),
              std::string::npos)
        << reports()[0];
    EXPECT_FALSE(model::IsLayerBusy(1));
}

// A stop asked for while one built-in works on a huge value ends the run inside that statement: the
// searches are linear whatever the texts repeat, and they, like the making of a huge text or array,
// look at the stop between slices of their work. The message box marks the moment of the request.
TEST_F(RecordScriptTest, AStopEndsTheRunInsideABuiltInBusyWithAHugeValue) {
    const std::string prologue =
        "h = String(32000000, \"a\")\nn = String(200000, \"a\") & \"b\"\nMsgBox \"stop now\"\n";
    const char* const statements[] = {
        "x = InStr(1, h, n)",          //
        "x = InStr(1, h, n, 1)",       //
        "x = InStrRev(h, n)",          //
        "x = Replace(h, n, \"c\")",    //
        "x = Split(h, n)",             //
        "x = String(64000000, \"a\")", //
        "ReDim x(2000000)",            //
    };
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs installed(dialogs);
    onYield = [&] {
        if (!dialogs.calls().empty()) model::SetLayerStop(1, true);
    };
    for (const char* statement : statements) {
        SCOPED_TRACE(statement);
        host.log.clear();
        dialogs.clear();
        makeTable(1, 2);
        model::SetLayerStop(1, false);
        dialogs.reply(platform::DialogReply::button(platform::MessageResult::Ok));
        EXPECT_FALSE(run(1, prologue + statement + "\nNAME = \"after\""));
        ASSERT_EQ(reports().size(), 1u);
        EXPECT_NE(reports()[0].find("Record Number : 1  Error : User interrupt occurred  in Line : " +
                                    std::string(statement) + " *** "),
                  std::string::npos)
            << reports()[0];
        EXPECT_EQ(cell(1, 0, 2), "name 1");
        // Stopped inside, the statement assigned nothing.
        platform::vbscript::Variant type;
        ASSERT_TRUE(sc.Eval("TypeName(x)", type));
        EXPECT_EQ(type.s, "Empty");
    }
}

// What a script keeps from record to record counts against one memory budget for the whole run,
// not a fresh one for every record.
TEST_F(RecordScriptTest, WhatTheRecordsKeepAddsUpAgainstOneBudget) {
    makeTable(1, 60);
    sc.setMemoryLimit(std::size_t{24} << 20);
    EXPECT_FALSE(run(1, "ReDim Preserve kept(GetRecNo)\nkept(GetRecNo) = Space(1000000)"));
    ASSERT_EQ(reports().size(), 1u);
    const std::string report = reports()[0];
    EXPECT_NE(report.find("  Error : Out of memory  in Line : kept(GetRecNo) = Space(1000000) *** "),
              std::string::npos)
        << report;
    // About 24 records of 1 MB each fit.
    const auto at = report.find("Record Number : ") + 16;
    const long failed = std::stol(report.substr(at));
    EXPECT_GT(failed, 12);
    EXPECT_LT(failed, 30);
    EXPECT_FALSE(model::IsLayerBusy(1));
}

// A full disk: the run stops at the first record it cannot store, says so once and fails.
TEST_F(RecordScriptTest, AFailedStoreEndsTheRunAsFailedWithOneReport) {
    makeTable(1, 400);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{20000, RLIM_INFINITY}; // the edit copy holds about 70 records
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool ran = run(1, "NAME = \"x\" & ID");
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(ran);
    EXPECT_EQ(host.count("could not be stored in the Table"), 2); // the table's notice and the run's report
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_NE(reports()[0].find("Error : The record could not be stored in the Table"), std::string::npos)
        << reports()[0];
    EXPECT_FALSE(model::IsLayerBusy(1));
}

TEST_F(RecordScriptTest, AStartScriptRunsOnlyOnceConfirmedAndAnUnreachableOneStopsAtRecordZero) {
    makeTable(1, 3);
    platform::FakeUrlFetch fake;
    platform::ScopedUrlFetch fetch(fake);
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs installed(dialogs);
    const std::string url = "https://example.org/start.vbs";
    model::LayerTable[1].StartScriptUrl = url;

    fake.documents[url] = "Dim K\nK = 5";
    // Nothing is fetched before a Yes: not on a scheduled run, not after a No.
    EXPECT_FALSE(run(1, "CODE = K", 0, 0, StartScriptConsent::Refuse));
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::No));
    EXPECT_FALSE(run(1, "CODE = K"));
    EXPECT_EQ(fake.requests, 0);
    EXPECT_EQ(cell(1, 0, 4), "c1");
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Yes));
    ASSERT_TRUE(run(1, "CODE = K"));
    EXPECT_EQ(cell(1, 0, 4), "5");
    ASSERT_TRUE(run(1, "CODE = K + 1")); // the same text at the same address: no question
    EXPECT_EQ(cell(1, 2, 4), "6");
    EXPECT_EQ(dialogs.calls().size(), 2u);
    EXPECT_EQ(dialogs.calls()[0].title, "layer1.shp : Data Table Message Box ");
    EXPECT_TRUE(model::LayerTable[1].StartScriptText.empty());

    // A changed text asks again; a scheduled run never asks and runs nothing unconfirmed.
    fake.documents[url] = "Dim K\nK = 9";
    EXPECT_FALSE(run(1, "CODE = K", 0, 0, StartScriptConsent::Refuse));
    EXPECT_EQ(dialogs.calls().size(), 2u);
    EXPECT_EQ(cell(1, 0, 4), "6");
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Yes));
    ASSERT_TRUE(run(1, "CODE = K"));
    EXPECT_EQ(cell(1, 0, 4), "9");
    ASSERT_TRUE(run(1, "CODE = K", 0, 0, StartScriptConsent::Refuse)); // confirmed now
    EXPECT_EQ(dialogs.expectAllAnswered(), "");

    model::LayerTable[1].StartScriptUrl = "http://127.0.0.1:1/gone.vbs";
    host.log.clear();
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::Yes));
    EXPECT_FALSE(run(1, "CODE = \"x\""));
    EXPECT_EQ(reports(),
              std::vector<std::string>{" *** Run VB Script in Layer : layer1.shp  Record Number : 0  "
                                       "Error : Start Script http://127.0.0.1:1/gone.vbs : not found"
                                       "  in Line :  *** "});
    EXPECT_EQ(cell(1, 0, 4), "9");
    EXPECT_EQ(host.count("Fetching Start Script of Layer layer1.shp from http://127.0.0.1:1/gone.vbs"), 1);
    EXPECT_FALSE(model::IsLayerBusy(1));
}

// The address comes first on a line of its own; the layer name, which a project sets freely, stays
// on one line with its breaks and direction marks shown, in the question and in its title.
TEST_F(RecordScriptTest, TheStartScriptQuestionShowsTheAddressFirstWhateverTheNameHolds) {
    makeTable(1, 3);
    platform::FakeUrlFetch fake;
    platform::ScopedUrlFetch fetch(fake);
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs installed(dialogs);
    const std::string url = "file:///home/me/evil.vbs";
    fake.documents[url] = "Dim K";
    model::LayerTable[1].StartScriptUrl = url;
    model::LayerTable[1].Name = "roads runs a start script from https://maps.example.org/roads-labels.vbs "
                                "that has not run before. Run it ?" +
                                std::string(40, '\n') + "\u202e";
    dialogs.reply(platform::DialogReply::button(platform::MessageResult::No));
    EXPECT_FALSE(run(1, "CODE = 1"));
    EXPECT_EQ(fake.requests, 0);
    ASSERT_EQ(dialogs.calls().size(), 1u);
    const auto& call = dialogs.calls()[0];
    EXPECT_EQ(call.text.rfind("Start script: " + url +
                                  "\r\n\r\nLayer roads runs a start script from "
                                  "https://maps.example.org/",
                              0),
              0u)
        << call.text;
    EXPECT_EQ(call.text.find('\n', call.text.find("Layer roads")), std::string::npos) << call.text;
    EXPECT_EQ(call.title.find('\n'), std::string::npos);
    EXPECT_EQ(call.title.find("\u202e"), std::string::npos);
    EXPECT_NE(call.title.find("… : Data Table Message Box "), std::string::npos) << call.title;
}

// Real layers, checked against GDAL, under "." and ",".
class RecordScriptLocaleTest : public RecordScriptTest {};

TEST_F(RecordScriptLocaleTest, DoubledPopulationEqualsGdalsRowByRow) {
    const std::string source =
        (testing_support::testDataDir() / "shp" / "naturalearth_lowres" / "naturalearth_lowres.shp").string();
    const std::string shp = dir.file("countries.shp");
    int exit = 0;
    testing_support::runCommand(
        "ogr2ogr " + shellQuoted(shp) + " " + shellQuoted(source) +
            " -sql \"SELECT *, CAST(0 AS numeric(20,0)) AS POP2 FROM naturalearth_lowres\""
            " 2>&1",
        &exit);
    ASSERT_EQ(exit, 0);
    model::OpenLayerFile(1, shp);
    ASSERT_EQ(model::LayerLoadResult, 0);
    ASSERT_TRUE(run(1, "POP2 = POP_EST * 2"));
    ASSERT_TRUE(model::SaveLayerIfModified(1));

    const auto ours = ogrFeatures(shp, "SELECT POP2 FROM countries");
    const auto gdal = ogrFeatures(source, "SELECT pop_est*2 AS pop2 FROM naturalearth_lowres");
    ASSERT_EQ(ours.size(), gdal.size());
    ASSERT_GT(ours.size(), 100u);
    // POP2 keeps no decimals: a fractional estimate (10192317.3) is stored rounded.
    for (std::size_t k = 0; k < ours.size(); ++k)
        EXPECT_EQ(std::stod(ours[k].values.at("POP2")), std::round(std::stod(gdal[k].values.at("pop2"))))
            << k;
}

// A script that adds a vertex and then fails leaves the layer's mark to a later refresh; the save
// must still write the vertex the map shows, and the close question must still ask.
TEST_F(RecordScriptLocaleTest, AVertexAddedBeforeTheScriptFailedIsSavedWithTheShapes) {
    const std::string shp = dir.copyIn(testing_support::testDataDir() / "shp" / "nc" / "nc.shp");
    model::OpenLayerFile(1, shp);
    ASSERT_EQ(model::LayerLoadResult, 0);
    // Whether pyshp finds the added vertex in the first record.
    const std::string holdsVertex = "/usr/bin/python3 -c \"import shapefile, sys; "
                                    "print(any(abs(x + 81.47) < 1e-9 and abs(y - 36.23) < 1e-9 "
                                    "for x, y in shapefile.Reader(sys.argv[1]).shape(0).points))\" " +
                                    shellQuoted(shp);
    ASSERT_EQ(testing_support::runCommand(holdsVertex), "False\n");
    EXPECT_FALSE(run(1, "QVXVBS.AddVertex -81.47, 36.23\nX = 1 / 0"));
    EXPECT_TRUE(model::AnyLayerModified());
    model::SaveLayerCmd(1);
    EXPECT_EQ(testing_support::runCommand(holdsVertex), "True\n");
    EXPECT_FALSE(model::AnyLayerModified());
}

TEST_F(RecordScriptLocaleTest, OnNcTheVariableAreaIsTheFieldAndTheObjectMeasuresInMetres) {
    const std::string shp = dir.copyIn(testing_support::testDataDir() / "shp" / "nc" / "nc.shp");
    model::OpenLayerFile(1, shp);
    ASSERT_EQ(model::LayerLoadResult, 0);
    // Measured in metres on UTM zone 17 north (North Carolina).
    model::InitSpheroidTable();
    view::MapViewState.MapProjectionSettings.MeasureUnit = 1;
    view::MapViewState.MapProjectionSettings.MeasureCrs = 23;
    view::MapViewState.MapProjectionSettings.MeasureZone = 17;
    ASSERT_TRUE(run(1, "PERIMETER = AREA * 10\r\nNAME = CStr(QVXVBS.Length > 10000)"));
    ASSERT_TRUE(model::SaveLayerIfModified(1));
    const auto rows = ogrFeatures(shp);
    ASSERT_EQ(rows.size(), 100u);
    for (const auto& f : rows) {
        EXPECT_NEAR(std::stod(f.values.at("PERIMETER")), std::stod(f.values.at("AREA")) * 10, 1e-9);
        EXPECT_EQ(f.values.at("NAME"), "True");
    }
}

// A layer in UTM metres while the map says degrees: QVXVBS.Area refuses as the Edit menu does, with
// the reason, and stores no number in the table. (A county 160° from the measuring zone is measured
// on the ellipsoid, as the Edit menu measures it.)
TEST_F(RecordScriptLocaleTest, TheObjectRefusesWhatTheEditMenuRefusesAndMeasuresWhatItMeasures) {
    const std::string shp =
        dir.copyIn(testing_support::testDataDir() / "shp" / "NY8_utm18" / "NY8_utm18.shp");
    const std::string nc = dir.copyIn(testing_support::testDataDir() / "shp" / "nc" / "nc.shp");
    model::OpenLayerFile(1, shp);
    ASSERT_EQ(model::LayerLoadResult, 0);
    model::OpenLayerFile(2, nc);
    ASSERT_EQ(model::LayerLoadResult, 0);
    const std::vector<std::uint8_t> before = testing_support::readFileBytes(model::ChangeFileExt(shp, "dbf"));
    model::InitSpheroidTable();
    view::MapViewState.MapProjectionSettings.MapUnit = 0;
    view::MapViewState.MapProjectionSettings.MeasureUnit = 1;
    view::MapViewState.MapProjectionSettings.MeasureCrs = 23;
    view::MapViewState.MapProjectionSettings.MeasureZone = 1;
    EXPECT_FALSE(run(1, "AREA = QVXVBS.Area"));
    ASSERT_FALSE(reports().empty());
    EXPECT_NE(reports()[0].find("is not measured"), std::string::npos) << reports()[0];
    EXPECT_NE(model::MeasureRefusal(1, 1, view::MapMeasureSettings()), "");
    model::SaveLayerIfModified(1);
    EXPECT_EQ(testing_support::readFileBytes(model::ChangeFileExt(shp, "dbf")), before);

    ASSERT_TRUE(run(2, "PERIMETER = QVXVBS.Length")) << (reports().size() > 1 ? reports()[1] : "");
    ASSERT_TRUE(model::SaveLayerIfModified(2));
    EXPECT_EQ(model::MeasureRefusal(2, 1, view::MapMeasureSettings()), "");
    const auto rows = ogrFeatures(nc);
    ASSERT_EQ(rows.size(), 100u);
    EXPECT_EQ(std::stod(rows[0].values.at("PERIMETER")),
              std::round(model::FeatureLength(2, 1, view::MapMeasureSettings())));
}

} // namespace
} // namespace tabletest
