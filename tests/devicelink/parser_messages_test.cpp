// The operator's messages for the parser's error codes and the JSON of its events.

#include "devicelink/parser_json.h"
#include "platform/cp1250.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorpanel {
namespace {

// Codes 20, 30 and 40 each have their own text with ext inserted; any other code falls back to
// "Numer <code>x<ext>". An ext of -1 comes out as 65535, so ext is printed as an unsigned 16-bit
// value.
TEST(ErrorMsg, PolishTextPerCode) {
    struct Case {
        int16_t code;
        int16_t ext;
        const char* utf8;
    };
    // clang-format off
    const Case cases[] = {
        {20, 7,    "BŁĄD: Błąd inicjalizacji parsera. Wystąpił duplikat definicji o identyfikatorze: 7"},
        {30, 45,   "BŁĄD: Dane wejściowe niezgodne z definicjami parsera! Kod rozszerzony: 45"},
        {40, 2340, "BŁĄD: Nie odnaleziono definicji parsera o identyfikatorze \"2340\""},
        {0,  0,    "BŁĄD: Numer 0x0"},
        {99, 12,   "BŁĄD: Numer 99x12"},
        {30, -1,   "BŁĄD: Dane wejściowe niezgodne z definicjami parsera! Kod rozszerzony: 65535"},
    };
    // clang-format on
    for (const Case& c : cases) {
        Tparser_ParserData state;
        state.ErrorCode = c.code;
        state.ErrorCodeExt = c.ext;
        const std::string message = ErrorMsg(state);
        // The message is compared in both directions through the code-page conversion, so it must
        // be exactly the Windows-1250 form of the expected text.
        EXPECT_EQ(cp1250ToUtf8(message), c.utf8);
        EXPECT_EQ(utf8ToCp1250(c.utf8), message) << "the message is Windows-1250";
    }
}

// The error event carries code, ext and the same message as ErrorMsg, converted to UTF-8 in the
// JSON.
TEST(ParserJson, ErrorEvent) {
    Tparser_ParserData state;
    state.ErrorCode = 30;
    state.ErrorCodeExt = 45;
    EXPECT_EQ(ErrorJson(state), R"({"event":"error","code":30,"ext":45,"message":)"
                                R"("BŁĄD: Dane wejściowe niezgodne z definicjami parsera! )"
                                R"(Kod rozszerzony: 45"})");
}

TEST(ParserJson, StringsAreEscaped) {
    std::string out;
    AppendJsonString(out, std::string("a\"b\\c\n\r\t\x01\x1f\x7f\0z", 13));
    EXPECT_EQ(out, R"("a\"b\\c\n\r\t\u0001\u001f)"
                   "\x7f"
                   R"(\u0000z")");
}

TEST(ParserJson, RealsReadBackAsTheSameFloat) {
    struct Case {
        float value;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {0.082f,    "0.082"},
        {0.1f,      "0.1"},
        {-15.0f,    "-15"},
        {0.0f,      "0"},
        {1e-45f,    "1e-45"},
        {std::numeric_limits<float>::infinity(), "null"},
    };
    // clang-format on
    for (const Case& c : cases) {
        std::string out;
        // Each value is written with the shortest text that reads back as the same float, for
        // example 0.1f as "0.1" and -15.0f as "-15". Infinity, which JSON cannot hold, becomes
        // null.
        AppendJsonReal(out, c.value);
        EXPECT_EQ(out, c.text);
    }
}

TEST(ParserJson, RecordHasEveryFieldInLayoutOrder) {
    TData data;
    data.Fst.Protocol.assign("\xA3\xF3"
                             "d\x9F"); // Łódź in Windows-1250
    data.Fst.TestNumber = -3;
    data.Fst.TestTime = p_dt{1, 2, 3, 4, 5, 6};
    data.Fst.Result = 0.5f;
    data.Fst.RecordKind = 5;
    // The FST record lists every field in layout order, including unset ones: empty strings become
    // null and numbers become 0, and the Windows-1250 protocol text comes out in UTF-8.
    EXPECT_EQ(RecordJson(data, kGrammarFst),
              R"({"event":"record","Protocol":"Łódź","TestType":null,"TestStatus":null,)"
              R"("ResultText":null,"TestsCount":0,"SerialNumber":0,"TestNumber":-3,"Column3":0,)"
              R"("TestTime":{"Second":1,"Minute":2,"Hour":3,"Day":4,"Month":5,"Year":6},)"
              R"("Result":0.5,"TestsTotal":0,"RecordsReceived":0,"RecordKind":5})");
    // The same TData read through the IV grammar is checked only for the presence of each key, not
    // for their order or values.
    const std::string iv = RecordJson(data, kGrammarIv);
    for (const char* key :
         {"Version",          "TestType",    "SubjectId",       "OperatorId",
          "TestPlace",        "Witness",     "Other",           "ErrorText",
          "SerialNumber",     "TestNumber",  "Temperature",     "ErrorTemperature",
          "CalibrationValue", "BlankValue",  "Result",          "BreathVolume",
          "BreathTime",       "HeaderValue", "CalibrationTime", "BlankTime",
          "TestTime",         "RecordKind"}) {
        EXPECT_NE(iv.find(std::string("\"") + key + "\":"), std::string::npos) << key;
    }
}

} // namespace
} // namespace vorpanel
