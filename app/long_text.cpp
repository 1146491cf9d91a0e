#include "app/long_text.h"

#include <algorithm>
#include <cstring>

namespace rz {

namespace {

using Pos = LongText::Pos;

// Lengths of the pieces of the text between its line breaks, each plus one for its break.
std::vector<std::uint32_t> Spans(std::string_view text) {
    std::vector<std::uint32_t> spans;
    std::size_t start = 0;
    while (true) {
        const void* found =
            start < text.size() ? std::memchr(text.data() + start, '\n', text.size() - start) : nullptr;
        const std::size_t end = found == nullptr
                                    ? text.size()
                                    : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        spans.push_back(static_cast<std::uint32_t>(end - start + 1));
        if (found == nullptr) {
            return spans;
        }
        start = end + 1;
    }
}

} // namespace

LongText::LongText() {
    assign({});
}

void LongText::assign(std::string text) {
    const auto length = static_cast<Pos>(text.size());
    assign(std::move(text), length);
}

void LongText::assign(std::string buffer, Pos length) {
    const std::vector<std::uint32_t> spans =
        Spans(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
    m_buffer = std::move(buffer);
    m_gapStart = length;
    m_gapEnd = static_cast<Pos>(m_buffer.size());
    m_lineCount = static_cast<Pos>(spans.size());
    m_chunks.clear();
    PutChunks(0, 0, spans);
}

void LongText::MoveGap(Pos pos) {
    char* b = m_buffer.data();
    if (pos < m_gapStart) {
        const Pos n = m_gapStart - pos;
        std::memmove(b + m_gapEnd - n, b + pos, static_cast<std::size_t>(n));
        m_gapStart -= n;
        m_gapEnd -= n;
    } else if (pos > m_gapStart) {
        const Pos n = pos - m_gapStart;
        std::memmove(b + m_gapStart, b + m_gapEnd, static_cast<std::size_t>(n));
        m_gapStart += n;
        m_gapEnd += n;
    }
}

void LongText::Reserve(Pos extra) {
    if (Gap() >= extra) {
        return;
    }
    const Pos length = size();
    const Pos gap = std::max<Pos>(extra + 4096, length / 4);
    std::string grown(static_cast<std::size_t>(length + gap), '\0');
    std::memcpy(grown.data(), m_buffer.data(), static_cast<std::size_t>(m_gapStart));
    const Pos tail = static_cast<Pos>(m_buffer.size()) - m_gapEnd;
    std::memcpy(grown.data() + m_gapStart + gap, m_buffer.data() + m_gapEnd, static_cast<std::size_t>(tail));
    m_buffer = std::move(grown);
    m_gapEnd = m_gapStart + gap;
}

void LongText::copy(Pos from, Pos to, char* out) const {
    const char* b = m_buffer.data();
    if (from < m_gapStart) {
        const Pos n = std::min(to, m_gapStart) - from;
        std::memcpy(out, b + from, static_cast<std::size_t>(n));
        out += n;
        from += n;
    }
    if (from < to) {
        std::memcpy(out, b + from + Gap(), static_cast<std::size_t>(to - from));
    }
}

std::string LongText::slice(Pos from, Pos to) const {
    std::string out(static_cast<std::size_t>(to - from), '\0');
    copy(from, to, out.data());
    return out;
}

std::string LongText::joined(std::string_view lineBreak) const {
    if (lineBreak == "\n") {
        return slice(0, size());
    }
    std::string out(
        static_cast<std::size_t>(size() + (m_lineCount - 1) * (static_cast<Pos>(lineBreak.size()) - 1)),
        '\0');
    char* o = out.data();
    const auto part = [&](const char* p, const char* end) {
        while (p < end) {
            const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            const char* stop = found == nullptr ? end : static_cast<const char*>(found);
            std::memcpy(o, p, static_cast<std::size_t>(stop - p));
            o += stop - p;
            if (found == nullptr) {
                return;
            }
            std::memcpy(o, lineBreak.data(), lineBreak.size());
            o += lineBreak.size();
            p = stop + 1;
        }
    };
    const char* b = m_buffer.data();
    part(b, b + m_gapStart);
    part(b + m_gapEnd, b + m_buffer.size());
    return out;
}

void LongText::replace(Pos from, Pos to, std::string_view text) {
    const Line first = lineAt(from);
    const Line last = lineAt(to);
    const Pos head = from - first.start;
    const Pos tail = last.start + last.length - to;
    std::vector<std::uint32_t> spans = Spans(text);
    spans.front() += static_cast<std::uint32_t>(head);
    spans.back() += static_cast<std::uint32_t>(tail);

    MoveGap(from);
    m_gapEnd += to - from;
    Reserve(static_cast<Pos>(text.size()));
    if (!text.empty()) {
        std::memcpy(m_buffer.data() + m_gapStart, text.data(), text.size());
    }
    m_gapStart += static_cast<Pos>(text.size());

    m_lineCount += static_cast<Pos>(spans.size()) - (last.number - first.number + 1);
    ReplaceLines(first.number, last.number, spans);
}

void LongText::Total(Chunk& chunk) const {
    chunk.chars = 0;
    chunk.rows = 0;
    chunk.longest = 0;
    for (const std::uint32_t span : chunk.spans) {
        chunk.chars += span;
        chunk.rows += rowsOf(span - 1);
        chunk.longest = std::max<Pos>(chunk.longest, span - 1);
    }
}

void LongText::PutChunks(std::size_t first, std::size_t last, const std::vector<std::uint32_t>& spans) {
    std::vector<Chunk> made((spans.size() + kChunkLines - 1) / kChunkLines);
    for (std::size_t i = 0; i < made.size(); ++i) {
        const auto begin = spans.begin() + static_cast<std::ptrdiff_t>(i * kChunkLines);
        const auto end =
            spans.begin() + static_cast<std::ptrdiff_t>(std::min(spans.size(), (i + 1) * kChunkLines));
        made[i].spans.assign(begin, end);
        Total(made[i]);
    }
    m_chunks.erase(m_chunks.begin() + static_cast<std::ptrdiff_t>(first),
                   m_chunks.begin() + static_cast<std::ptrdiff_t>(last));
    m_chunks.insert(m_chunks.begin() + static_cast<std::ptrdiff_t>(first),
                    std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
}

std::pair<std::size_t, std::size_t> LongText::ChunkOfLine(Pos line) const {
    std::size_t c = 0;
    while (c + 1 < m_chunks.size() && line >= static_cast<Pos>(m_chunks[c].spans.size())) {
        line -= static_cast<Pos>(m_chunks[c].spans.size());
        ++c;
    }
    return {c, static_cast<std::size_t>(line)};
}

void LongText::ReplaceLines(Pos first, Pos last, const std::vector<std::uint32_t>& spans) {
    const auto [c0, i0] = ChunkOfLine(first);
    const auto [c1, i1] = ChunkOfLine(last);
    if (c0 == c1 && m_chunks[c0].spans.size() - (i1 - i0 + 1) + spans.size() <= 2 * kChunkLines) {
        // The usual edit: within one chunk that stays of a fair size.
        Chunk& chunk = m_chunks[c0];
        const auto at = chunk.spans.begin() + static_cast<std::ptrdiff_t>(i0);
        if (i1 == i0 && spans.size() == 1) {
            *at = spans.front();
        } else {
            const auto after = chunk.spans.erase(at, at + static_cast<std::ptrdiff_t>(i1 - i0 + 1));
            chunk.spans.insert(after, spans.begin(), spans.end());
        }
        Total(chunk);
        return;
    }
    std::vector<std::uint32_t> merged(m_chunks[c0].spans.begin(),
                                      m_chunks[c0].spans.begin() + static_cast<std::ptrdiff_t>(i0));
    merged.insert(merged.end(), spans.begin(), spans.end());
    merged.insert(merged.end(), m_chunks[c1].spans.begin() + static_cast<std::ptrdiff_t>(i1 + 1),
                  m_chunks[c1].spans.end());
    PutChunks(c0, c1 + 1, merged);
}

template <class Before> LongText::Line LongText::Walk(Before before) const {
    Line l;
    std::size_t c = 0;
    while (c + 1 < m_chunks.size() &&
           before(l, m_chunks[c].chars, m_chunks[c].rows, static_cast<Pos>(m_chunks[c].spans.size()))) {
        l.start += m_chunks[c].chars;
        l.firstRow += m_chunks[c].rows;
        l.number += static_cast<Pos>(m_chunks[c].spans.size());
        ++c;
    }
    const std::vector<std::uint32_t>& spans = m_chunks[c].spans;
    std::size_t i = 0;
    while (i + 1 < spans.size() && before(l, spans[i], rowsOf(spans[i] - 1), 1)) {
        l.start += spans[i];
        l.firstRow += rowsOf(spans[i] - 1);
        ++l.number;
        ++i;
    }
    l.length = spans[i] - 1;
    return l;
}

LongText::Line LongText::lineAt(Pos pos) const {
    return Walk([pos](const Line& l, Pos chars, Pos, Pos) { return pos >= l.start + chars; });
}

LongText::Line LongText::line(Pos number) const {
    return Walk([number](const Line& l, Pos, Pos, Pos lines) { return number >= l.number + lines; });
}

LongText::Line LongText::lineOfRow(Pos row) const {
    return Walk([row](const Line& l, Pos, Pos rows, Pos) { return row >= l.firstRow + rows; });
}

std::vector<Pos> LongText::lineLengths(Pos first, Pos count) const {
    std::vector<Pos> lengths;
    auto [c, i] = ChunkOfLine(first);
    while (count > 0 && c < m_chunks.size() && first < m_lineCount) {
        const std::vector<std::uint32_t>& spans = m_chunks[c].spans;
        for (; i < spans.size() && count > 0; ++i, --count) {
            lengths.push_back(spans[i] - 1);
        }
        ++c;
        i = 0;
    }
    return lengths;
}

Pos LongText::longestLine() const {
    Pos longest = 0;
    for (const Chunk& c : m_chunks) {
        longest = std::max(longest, c.longest);
    }
    return longest;
}

void LongText::setWrapColumns(Pos columns) {
    if (columns == m_columns) {
        return;
    }
    m_columns = columns;
    for (Chunk& c : m_chunks) {
        Total(c);
    }
}

Pos LongText::rowCount() const {
    Pos rows = 0;
    for (const Chunk& c : m_chunks) {
        rows += c.rows;
    }
    return rows;
}

Pos LongText::rowsOf(Pos lineLength) const {
    if (m_columns <= 0 || lineLength <= m_columns) {
        return 1;
    }
    return (lineLength + m_columns - 1) / m_columns;
}

Pos LongText::rowOf(Pos pos) const {
    const Line l = lineAt(pos);
    if (m_columns <= 0) {
        return l.firstRow;
    }
    return l.firstRow + std::min((pos - l.start) / m_columns, rowsOf(l.length) - 1);
}

Pos LongText::columnOf(Pos pos) const {
    const Line l = lineAt(pos);
    if (m_columns <= 0) {
        return pos - l.start;
    }
    return pos - l.start - std::min((pos - l.start) / m_columns, rowsOf(l.length) - 1) * m_columns;
}

} // namespace rz
