/*
 * Writes parser events as single-line JSON objects. ObjectWriter appends to a string it only
 * references: its constructor writes the opening brace, key writes a comma before every key but
 * the first, and close writes the closing brace, so each writer must be closed once after its last
 * key. RecordJson writes the event key and then the fields of the FST or IV layout in a fixed
 * order; ErrorJson writes the error code pair and the message. Texts go through Windows-1250 to
 * UTF-8 conversion and AppendJsonString escaping, floats through AppendJsonReal.
 */
#include "devicelink/parser_json.h"

#include "platform/cp1250.h"

#include <charconv>
#include <cmath>

namespace vorpanel {

namespace {

class ObjectWriter {
public:
    explicit ObjectWriter(std::string& out) : out_(out) { out_ += '{'; }
    // first_ is the only state deciding the comma, so values must always be written through key,
    // or by hand right after it, to keep the separators right.
    void key(std::string_view name) {
        if (!first_) {
            out_ += ',';
        }
        first_ = false;
        AppendJsonString(out_, name);
        out_ += ':';
    }
    void text(std::string_view name, const TText& value) {
        key(name);
        // A null TText is written as JSON null; any other text is converted and quoted.
        if (value.isNull()) {
            out_ += "null";
        } else {
            AppendJsonString(out_, cp1250ToUtf8(value.view()));
        }
    }
    void integer(std::string_view name, long long value) {
        key(name);
        out_ += std::to_string(value);
    }
    void real(std::string_view name, float value) {
        key(name);
        AppendJsonReal(out_, value);
    }
    void dateTime(std::string_view name, const p_dt& value) {
        key(name);
        // The nested writer has its own first-key flag, so its first member gets no comma; it
        // shares out_ and must be closed before the outer writer adds its next key, giving
        // "TestTime":{"Second":5,...}.
        ObjectWriter inner(out_);
        inner.integer("Second", value.Second);
        inner.integer("Minute", value.Minute);
        inner.integer("Hour", value.Hour);
        inner.integer("Day", value.Day);
        inner.integer("Month", value.Month);
        inner.integer("Year", value.Year);
        inner.close();
    }
    void close() { out_ += '}'; }

private:
    std::string& out_;
    bool first_ = true;
};

} // namespace

void AppendJsonString(std::string& out, std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += kHex[(c >> 4) & 0xF];
                out += kHex[c & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void AppendJsonReal(std::string& out, float value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // to_chars without a format gives the shortest text that reads back as the same float, e.g.
    // 0.1f gives 0.1; 32 bytes is more than any finite float needs.
    char text[32];
    const auto result = std::to_chars(std::begin(text), std::end(text), value);
    out.append(text, result.ptr);
}

std::string RecordJson(const TData& data, uint8_t grammar) {
    std::string out;
    ObjectWriter json(out);
    json.key("event");
    // The event value is a fixed ASCII string, so it skips the text conversion.
    AppendJsonString(out, "record");
    // Any grammar other than kGrammarFst is written with the IV layout.
    if (grammar == kGrammarFst) {
        const TASFSTData& r = data.Fst;
        json.text("Protocol", r.Protocol);
        json.text("TestType", r.TestType);
        json.text("TestStatus", r.TestStatus);
        json.text("ResultText", r.ResultText);
        json.integer("TestsCount", r.TestsCount);
        json.integer("SerialNumber", r.SerialNumber);
        json.integer("TestNumber", r.TestNumber);
        json.integer("Column3", r.Column3);
        json.dateTime("TestTime", r.TestTime);
        json.real("Result", r.Result);
        json.integer("TestsTotal", r.TestsTotal);
        json.integer("RecordsReceived", r.RecordsReceived);
        json.integer("RecordKind", r.RecordKind);
    } else {
        const TASIVData& r = data.Iv;
        json.text("Version", r.Version);
        json.text("TestType", r.TestType);
        json.text("SubjectId", r.SubjectId);
        json.text("OperatorId", r.OperatorId);
        json.text("TestPlace", r.TestPlace);
        json.text("Witness", r.Witness);
        json.text("Other", r.Other);
        json.text("ErrorText", r.ErrorText);
        json.integer("SerialNumber", r.SerialNumber);
        json.integer("TestNumber", r.TestNumber);
        json.integer("Temperature", r.Temperature);
        json.integer("ErrorTemperature", r.ErrorTemperature);
        json.real("CalibrationValue", r.CalibrationValue);
        json.real("BlankValue", r.BlankValue);
        json.real("Result", r.Result);
        json.real("BreathVolume", r.BreathVolume);
        json.real("BreathTime", r.BreathTime);
        json.real("HeaderValue", r.HeaderValue);
        json.dateTime("CalibrationTime", r.CalibrationTime);
        json.dateTime("BlankTime", r.BlankTime);
        json.dateTime("TestTime", r.TestTime);
        json.integer("RecordKind", r.RecordKind);
    }
    json.close();
    return out;
}

std::string ErrorJson(const Tparser_ParserData& state) {
    std::string out;
    ObjectWriter json(out);
    json.key("event");
    AppendJsonString(out, "error");
    json.integer("code", state.ErrorCode);
    json.integer("ext", state.ErrorCodeExt);
    json.key("message");
    // The message passes through the same Windows-1250 to UTF-8 conversion as record texts.
    AppendJsonString(out, cp1250ToUtf8(ErrorMsg(state)));
    json.close();
    return out;
}

} // namespace vorpanel
