/*
 * Holds the captured page as one byte string with three marks over it: changedFrom_, the lowest
 * offset changed since takeChangedFrom last read it; labelCleanUpTo_, before which relabel need
 * not search; and a line-start index that indexLines extends only past indexedUpTo_. Each mutator
 * appends or truncates, then calls changedFrom with the first offset it touched. That lowers both
 * marks and drops the line starts above it, so the next read rescans only the changed tail.
 */
#include "console/logic/text_page.h"

#include "console/logic/line_breaks.h"

#include <algorithm>
#include <cstring>

namespace vorpanel {

void TextPage::setText(std::string text) {
    text_ = std::move(text);
    // Only indexLines raises longestLine_, and it never lowers it, so a full replace must reset it
    // here.
    longestLine_ = 0;
    changedFrom(0);
}

void TextPage::clear() {
    setText({});
}

void TextPage::appendRaw(std::string_view chunk) {
    const std::size_t old = text_.size();
    text_.append(cutAtNul(chunk));
    changedFrom(old);
}

void TextPage::appendPrintout(std::string_view chunk, const SlovakTexts* slovak) {
    const std::size_t old = text_.size();
    text_ += lfToCrLf(cutAtNul(chunk));
    changedFrom(old);
    // changedFrom has already lowered labelCleanUpTo_ to the appended bytes, so relabel searches
    // them.
    if (slovak != nullptr) {
        relabel(*slovak);
    }
}

void TextPage::addLine(std::string_view line) {
    const std::size_t old = text_.size();
    if (!text_.empty() && text_.back() != '\n') {
        text_ += "\r\n";
    }
    text_.append(line);
    text_ += "\r\n";
    changedFrom(old);
}

void TextPage::deleteLastLine() {
    if (text_.empty()) {
        return;
    }
    std::size_t searchEnd = text_.size();
    if (text_.back() == '\n') {
        --searchEnd;
    }
    // For "a\r\nb\r\n" the search ends before the final LF, finds the LF at 2 and cuts at 3,
    // giving "a\r\n"; "a\r\nb" cuts at 3 too, and "\n" alone leaves searchEnd 0 and cuts at 0.
    const std::size_t lf = searchEnd == 0 ? std::string::npos : text_.rfind('\n', searchEnd - 1);
    const std::size_t start = lf == std::string::npos ? 0 : lf + 1;
    text_.resize(start);
    changedFrom(start);
}

std::size_t TextPage::takeChangedFrom() {
    const std::size_t from = changedFrom_;
    changedFrom_ = std::string::npos;
    return from;
}

void TextPage::changedFrom(std::size_t offset) {
    changedFrom_ = std::min(changedFrom_, offset);
    labelCleanUpTo_ = std::min(labelCleanUpTo_, offset);
    if (offset < indexedUpTo_) {
        // Keep the line starts that lie in the unchanged part.
        const auto keep = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
        lineStarts_.erase(keep, lineStarts_.end());
        indexedUpTo_ = offset;
    }
}

// Only a label that overlaps text changed since the page was last clean can occur: the
// text before that point held none and has not changed. So each label is looked for
// from the leftmost change so far, less its own length.
void TextPage::relabel(const SlovakTexts& slovak) {
    std::size_t leftmost = labelCleanUpTo_;
    const auto searchFrom = [&](std::string_view label) {
        // A label of 4 bytes with leftmost 10 is looked for from 7, the first place where it can
        // still overlap offset 10.
        return leftmost >= label.size() - 1 ? leftmost - (label.size() - 1) : 0;
    };
    for (std::size_t k = 0; k < kSlovakLabelCount; ++k) {
        const std::string_view label = kPrintoutLabels[k];
        std::size_t pos = text_.find(label, searchFrom(label));
        if (pos == std::string::npos) {
            continue;
        }
        const std::size_t first = pos;
        std::string tail;
        // The rest of the page is rebuilt once, with every occurrence replaced, rather than
        // shifted once for each occurrence.
        tail.reserve(text_.size() - first + slovak[k].size());
        std::size_t copied = first;
        while (pos != std::string::npos) {
            tail.append(text_, copied, pos - copied);
            tail += slovak[k];
            copied = pos + label.size();
            pos = text_.find(label, copied);
        }
        tail.append(text_, copied, std::string::npos);
        text_.resize(first);
        text_ += tail;
        changedFrom(first);
        // Later labels then also search the text this one has just rewritten.
        leftmost = std::min(leftmost, first);
    }
    // A replacement text may itself form a label; such an occurrence is replaced at the
    // next chunk, so the clean point stays before it.
    std::size_t remaining = text_.size();
    for (const std::string_view label : kPrintoutLabels) {
        remaining = std::min(remaining, text_.find(label, searchFrom(label)));
    }
    labelCleanUpTo_ = remaining;
}

void TextPage::indexLines() const {
    const char* data = text_.data();
    const std::size_t size = text_.size();
    std::size_t pos = indexedUpTo_;
    while (pos < size) {
        const void* hit = std::memchr(data + pos, '\n', size - pos);
        if (hit == nullptr) {
            break;
        }
        const std::size_t lf = static_cast<const char*>(hit) - data;
        // Lengths are in bytes and include any CR before the LF.
        longestLine_ = std::max(longestLine_, lf - lineStarts_.back());
        lineStarts_.push_back(lf + 1);
        pos = lf + 1;
    }
    indexedUpTo_ = size;
    // The last line, which has no LF, is measured as well.
    longestLine_ = std::max(longestLine_, size - lineStarts_.back());
}

std::size_t TextPage::lineCount() const {
    indexLines();
    return lineStarts_.size();
}

std::string_view TextPage::line(std::size_t index) const {
    indexLines();
    if (index >= lineStarts_.size()) {
        return {};
    }
    const std::size_t start = lineStarts_[index];
    // The end is the LF just before the next line's start, or the end of the text for the last
    // line.
    std::size_t end = index + 1 < lineStarts_.size() ? lineStarts_[index + 1] - 1 : text_.size();
    while (end > start && text_[end - 1] == '\r') {
        --end;
    }
    return std::string_view(text_).substr(start, end - start);
}

std::size_t TextPage::lineOfOffset(std::size_t offset) const {
    indexLines();
    const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
    // Start 0 is always in the index, so upper_bound passes at least one entry and the subtraction
    // stays at 0 or above. At the end of a text that ends with an LF, the last start equals
    // size(), so the result is the empty last line.
    return static_cast<std::size_t>(after - lineStarts_.begin()) - 1;
}

std::size_t TextPage::lineOffset(std::size_t index) const {
    indexLines();
    return index < lineStarts_.size() ? lineStarts_[index] : text_.size();
}

std::size_t TextPage::longestLine() const {
    indexLines();
    return longestLine_;
}

} // namespace vorpanel
