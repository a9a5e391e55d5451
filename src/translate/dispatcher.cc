#include "translate/dispatcher.h"

#include <cstring>

#include "common/text.h"
#include "driver/session.h"

namespace qndx::translate {

namespace {

// Writes a statement unchanged, with the pending comment and the line tag.
void PassThrough(Session& s, std::string_view statement) {
  char* comment = s.file.comment_text;
  s.writer.WriteText(statement);
  if (!statement.empty() || comment[0] != '\0') {
    s.writer.WriteText(comment);
    comment[0] = '\0';
    s.writer.EndLine(s.file.name.line_tag);
  }
}

}  // namespace

void TranslateLine(Session& s, std::string_view line) {
  char statement[source::kLineCapacity];
  CopyText(line, statement, sizeof(statement));
  const size_t length = NormaliseBlanks(statement);
  if (!(s.file.name.library_mode && !s.file.name.emit_enabled)) {
    PassThrough(s, {statement, length});
  }
  if (!s.statement.post_statement.empty()) {
    s.writer.WriteText(s.statement.post_statement);
    s.statement.post_statement.clear();
  }
}

}  // namespace qndx::translate
