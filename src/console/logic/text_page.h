#pragma once
// The text page: the captured text as Windows-1250 bytes (lines separated by CR LF), with
// an index of its lines for a view that lays out only what it shows.
//
// Every change is cheap for a long page: appends touch the end only, and the Slovak
// relabelling looks only at the part of the page that can hold a label it has not yet
// replaced. The page remembers where it last changed so a view can refresh just that.

#include "console/logic/slovak_labels.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorpanel {

using SlovakTexts = std::array<std::string, kSlovakLabelCount>;

class TextPage {
public:
    const std::string& text() const { return text_; }
    std::size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }

    // Replaces the whole text.
    void setText(std::string text);
    void clear();

    // Appends bytes as they are (the "ASIV" mode). The chunk ends at its first NUL.
    void appendRaw(std::string_view chunk);

    // Appends a test printout chunk (the "FST - Test" mode): ends at its first NUL, LF
    // becomes CR LF. With `slovak`, every printout label anywhere in the page is then
    // replaced by its Slovak text, in label order.
    void appendPrintout(std::string_view chunk, const SlovakTexts* slovak);

    // Adds one line at the end: a line break first when the text does not end with one,
    // then the line and CR LF.
    void addLine(std::string_view line);

    // Deletes the last line with its line break, as an edit control does: "a\r\nb\r\n" and
    // "a\r\nb" both become "a\r\n". Nothing happens on an empty page.
    void deleteLastLine();

    // Lines as a view shows them: split at LF, the CRs before the LF left out. A text
    // ending with a line break has an empty last line.
    std::size_t lineCount() const;
    std::string_view line(std::size_t index) const;
    // The line that holds the byte at `offset` (the last line for the end of the text).
    std::size_t lineOfOffset(std::size_t offset) const;
    // The offset of the line's first byte (the end of the text past the last line).
    std::size_t lineOffset(std::size_t index) const;
    // Bytes of the longest line seen since the page was last replaced or cleared.
    std::size_t longestLine() const;

    // The lowest offset changed since the last call, or npos when nothing changed.
    std::size_t takeChangedFrom();

private:
    void changedFrom(std::size_t offset);
    void relabel(const SlovakTexts& slovak);
    void indexLines() const;

    std::string text_;
    // No label occurrence ends at or before this offset: the relabelling need not look
    // further back.
    std::size_t labelCleanUpTo_ = 0;
    std::size_t changedFrom_ = 0;

    // Line starts found in the bytes before indexedUpTo_, which have been scanned.
    mutable std::vector<std::size_t> lineStarts_{0};
    mutable std::size_t indexedUpTo_ = 0;
    mutable std::size_t longestLine_ = 0;
};

} // namespace vorpanel
