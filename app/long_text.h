#pragma once

// The text of a LongTextEdit: ISO 8859-1 characters, one byte each, lines ended by '\n', in a gap
// buffer; with an index of the lines' lengths kept in chunks, so that an edit costs what it
// changes and finding a line, its start or a wrapped row costs a walk over the chunks' totals.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rz {

class LongText final {
public:
    using Pos = std::int64_t;

    LongText();

    // Characters, line breaks included.
    Pos size() const { return static_cast<Pos>(m_buffer.size()) - (m_gapEnd - m_gapStart); }
    Pos lineCount() const { return m_lineCount; }
    char at(Pos pos) const {
        return m_buffer[static_cast<std::size_t>(pos < m_gapStart ? pos : pos + Gap())];
    }

    // Takes the text; line breaks are '\n' alone.
    void assign(std::string text);
    // Takes the text in the buffer's first length characters, and the rest as room for edits.
    void assign(std::string buffer, Pos length);
    // Replaces [from, to) by the text given (line breaks '\n' alone).
    void replace(Pos from, Pos to, std::string_view text);
    // The characters of [from, to).
    std::string slice(Pos from, Pos to) const;
    void copy(Pos from, Pos to, char* out) const;
    // The whole text with the break given between lines.
    std::string joined(std::string_view lineBreak) const;

    // A line: its number, first character, length (without its break) and first wrapped row.
    struct Line {
        Pos number = 0;
        Pos start = 0;
        Pos length = 0;
        Pos firstRow = 0;
    };
    // The line holding the position (a line's end, before its break, belongs to it).
    Line lineAt(Pos pos) const;
    Line line(Pos number) const;
    // The line holding the wrapped row.
    Line lineOfRow(Pos row) const;
    // The lengths of up to count lines from the one given.
    std::vector<Pos> lineLengths(Pos first, Pos count) const;
    // The length of the longest line.
    Pos longestLine() const;

    // Rows of wrapped lines: every line has at least one row, and a line of n characters
    // ceil(n / columns) rows; 0 columns wraps nothing.
    void setWrapColumns(Pos columns);
    Pos wrapColumns() const { return m_columns; }
    Pos rowCount() const;
    Pos rowsOf(Pos lineLength) const;
    // The row of a position: a position at a row's width starts the next row, except at the
    // line's end, which stays at the end of the line's last row.
    Pos rowOf(Pos pos) const;
    // The position's column in its row.
    Pos columnOf(Pos pos) const;

private:
    // Lines in chunks of a few hundred; a line's span is its length and its break (the last
    // line's span counts a break too).
    struct Chunk {
        std::vector<std::uint32_t> spans;
        Pos chars = 0;
        Pos rows = 0;
        Pos longest = 0;
    };
    static constexpr std::size_t kChunkLines = 512;

    Pos Gap() const { return m_gapEnd - m_gapStart; }
    void MoveGap(Pos pos);
    void Reserve(Pos extra);
    void Total(Chunk& chunk) const;
    // The first line for which before(line so far, chars, rows, lines) is false of the chunk, then
    // of the line, that follows.
    template <class Before> Line Walk(Before before) const;
    // The chunk holding the line, and the line's index in it.
    std::pair<std::size_t, std::size_t> ChunkOfLine(Pos line) const;
    // Replaces lines [first, last] by lines of the spans given.
    void ReplaceLines(Pos first, Pos last, const std::vector<std::uint32_t>& spans);
    // Splits the spans into chunks in place of chunks [first, last).
    void PutChunks(std::size_t first, std::size_t last, const std::vector<std::uint32_t>& spans);

    std::string m_buffer;
    Pos m_gapStart = 0;
    Pos m_gapEnd = 0;
    std::vector<Chunk> m_chunks;
    Pos m_lineCount = 1;
    Pos m_columns = 0;
};

} // namespace rz
