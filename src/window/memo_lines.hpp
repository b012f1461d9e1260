#pragma once
// The lines of a memo as the window library keeps them: an addition appends the text and a
// CR LF, and lines break at CR LF only (a lone CR or LF stays inside its line).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vuz {

class MemoLines {
  public:
    MemoLines() = default;
    explicit MemoLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    // Appends `text` followed by CR LF, as one addition.
    void Add(std::string_view text);
    // Line n, counted from 1, without its line end; the empty text when there is no such line.
    const std::string& Line(size_t n) const;
    // Removes line 1 with its line end; nothing happens when there is none.
    void DeleteFirst();
    void Clear() { lines_.clear(); }
    void Assign(std::vector<std::string> lines) { lines_ = std::move(lines); }
    size_t Count() const { return lines_.size(); }
    const std::vector<std::string>& Lines() const { return lines_; }
    // The whole text, each line followed by CR LF.
    std::string Text() const;

  private:
    std::vector<std::string> lines_;
};

} // namespace vuz
