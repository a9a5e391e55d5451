/*
 * Ties the session's label store to the driver: sizes it, reads its figures, checks a dump file
 * and writes one. InitLabels takes its size from s.options, so it must run after the options are
 * read for /LMS to count. LoadLabelDumpOption runs during that reading and only checks the file,
 * leaving s.labels untouched.
 */
#include "driver/label_reports.h"

#include <string>
#include <vector>

#include "common/console.h"
#include "diag/messages.h"
#include "labels/label_store.h"
#include "session/session.h"

namespace qndx {

namespace {

constexpr std::string_view kDumpFileName = "LABELDMP.DAT";
// 69376 bytes in all; 65280 is also the store size that /LMS=64 selects.
constexpr size_t kMaxDumpSize = 65280 + 4096;

}  // namespace

void InitLabels(Session& s) { s.labels.InitLabelStore(s.options.label_store_size); }

LabelFigures CurrentLabelFigures(const Session& s) {
  return {s.labels.label_count(), s.labels.used_bytes(), s.options.label_store_size};
}

void LoadLabelDumpOption(Session& s, std::string_view file_name) {
  const FileHandle h = s.host.OpenRead(file_name);
  if (h == kNoFile) {
    s.reporter.ReportMessage(diag::msg::kCannotOpenLabelDump);
    return;
  }
  std::vector<char> data(kMaxDumpSize);
  size_t size = 0;
  bool read_error = false;
  // Read may return fewer bytes than asked for, so pieces are joined until 0 marks the end, a
  // negative count marks an error, or the buffer is full.
  while (size < data.size()) {
    const long n = s.host.Read(h, data.data() + size, data.size() - size);
    if (n < 0) {
      read_error = true;
      break;
    }
    if (n == 0) break;
    size += static_cast<size_t>(n);
  }
  s.host.Close(h);
  if (read_error) {
    s.reporter.ReportMessage(diag::msg::kLabelDumpReadError);
  } else if (labels::CheckLabelDump({data.data(), size}) != labels::LabelDumpCheck::kAccepted) {
    s.reporter.ReportMessage(diag::msg::kInvalidLabelDump);
  }
}

void FinishLabels(Session& s) {
  if (s.options.list_labels_at_end) s.labels.ListLabels();
  if (!s.options.save_label_dump) return;
  const FileHandle h = s.host.Create(kDumpFileName);
  if (h == kNoFile) return;
  // The view owns no bytes, so the label store must not change before Write is done.
  const std::string_view bytes = s.labels.DumpBytes();
  const bool written =
      s.host.Write(h, bytes.data(), bytes.size()) == static_cast<long>(bytes.size());
  s.host.Close(h);
  if (!written) s.reporter.StopRun(diag::msg::kCannotWriteFile, kDumpFileName);
  SayLine(s.host, "Writting LABELS database to LABELDMP.DAT file...");
}

}  // namespace qndx
