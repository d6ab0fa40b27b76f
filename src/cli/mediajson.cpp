/*
 * Turns a MediaDetail into the JSON object used as a row's "info" field, or the literal null when
 * there is no detail. Each field is written only when it carries a value, so empty strings and
 * zero numbers are left out, and a detail with nothing known gives "{}". Text goes through
 * jsonString and numbers through to_string. The duration goes through secondsText as decimal
 * seconds.
 */
#include "cli/mediajson.h"

#include "cli/json.h"

namespace quillon::cli {

namespace {

// Milliseconds as seconds, without trailing zeros: 181500 is "181.5".
std::string secondsText(std::uint32_t ms) {
    std::string text = std::to_string(ms / 1000);
    if (const std::uint32_t rest = ms % 1000) {
        // Adding 1000 keeps the fraction's leading zeros: 5 ms gives "1005", then "005", so 1005
        // ms is "1.005". For 500 the result is "500", which is trimmed to "5".
        std::string fraction = std::to_string(1000 + rest).substr(1);
        while (fraction.back() == '0') fraction.pop_back();
        text += '.' + fraction;
    }
    return text;
}

}  // namespace

std::string jsonMediaInfo(const MediaDetail* detail) {
    if (!detail) return "null";
    std::string out;
    const auto text = [&out](const char* key, const std::string& value) {
        if (!value.empty())
            out += std::string(out.empty() ? "" : ",") + '"' + key + "\":" + jsonString(value);
    };
    const auto number = [&out](const char* key, std::uint32_t value) {
        if (value != 0)
            out += std::string(out.empty() ? "" : ",") + '"' + key + "\":" + std::to_string(value);
    };
    text("artist", detail->artist);
    text("title", detail->title);
    text("album", detail->album);
    text("genre", detail->genre);
    number("track", detail->track);
    number("year", detail->year);
    if (detail->durationMs != 0) {
        out += std::string(out.empty() ? "" : ",") + "\"duration\":" + secondsText(detail->durationMs);
    }
    number("bitrate", detail->bitrate);
    number("sample_rate", detail->sampleRate);
    number("channels", detail->channels);
    number("width", detail->width);
    number("height", detail->height);
    text("taken", detail->taken);
    text("camera", detail->camera());
    text("codec", detail->codec);
    return '{' + out + '}';
}

}  // namespace quillon::cli
