// Taking a set or stage file from outside the working folder into its stage folder.
#include "common/set_import.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/binary_file.h"

namespace {

// Decides whether an outside file may enter the stage folder and, as a separate step, copies it
// there. PlanImport goes by the extension, then the name, then the contents, and last looks at
// what the folder holds; the first check that fails is recorded in the plan and ends the work.
// CarryOutImport writes the bytes kept in the plan and does not read the source again. g_existing
// and g_probe are shared scratch, so one PlanImport must finish before another starts.
constexpr const char* kStageExtension = ".dat";

// The stage folder's file, read for comparing; one byte more than any set, so a longer file shows.
std::uint8_t g_existing[kSetFileMaxBytes + 1];
StageSet g_probe;

bool EndsWithFolded(const char* text, std::size_t length, const char* end) {
  const std::size_t n = std::strlen(end);
  if (length < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    // Only ASCII capitals in the text are folded, and the ending is compared as given, so it must
    // be lower case: "NAME.DAT" matches ".dat".
    char c = text[length - n + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != end[i]) return false;
  }
  return true;
}

// A stage file of exactly 1452 bytes whose cells, speed and paddle are ones the editor makes: what a set
// may carry, so the set writer is the judge.
bool IsPaintedStage(const char* name, const std::uint8_t* bytes, std::size_t size) {
  if (size != static_cast<std::size_t>(kStageFileBytes)) return false;
  // Zeroing first supplies the zero that ends the name, since the memcpy below copies only its
  // letters. The name must already be shorter than the field; PlanImport checks that before
  // calling.
  ClearStageSet(g_probe);
  g_probe.count = 1;
  std::memcpy(g_probe.stages[0].name, name, std::strlen(name));
  OverlayStageFile(g_probe.stages[0].record, bytes, size);
  std::uint8_t scratch[kSetHeaderBytes + kSetEntryBytes + 4];
  return EncodeStageSet(g_probe, scratch, sizeof scratch) != 0;
}

bool Refuse(ImportPlan& plan, ImportProblem problem) {
  plan.problem = problem;
  return false;
}

}  // namespace

bool HasImportExtension(const char* path) {
  const std::size_t length = std::strlen(path);
  return EndsWithFolded(path, length, kSetExtension) || EndsWithFolded(path, length, kStageExtension);
}

bool PlanImport(const char* path, ImportPlan& plan) {
  plan.problem = ImportProblem::kNone;
  plan.place = ImportPlace::kNew;
  plan.name[0] = '\0';
  plan.target[0] = '\0';
  plan.size = 0;
  const char* slash = std::strrchr(path, '/');
  const char* base = slash != nullptr ? slash + 1 : path;
  const std::size_t length = std::strlen(base);
  if (EndsWithFolded(base, length, kSetExtension)) {
    plan.kind = ImportKind::kSet;
  } else if (EndsWithFolded(base, length, kStageExtension)) {
    plan.kind = ImportKind::kStage;
  } else {
    plan.kind = ImportKind::kSet;
    return Refuse(plan, ImportProblem::kNotOurs);
  }
  // Both extensions are four bytes long: "cave.dat" is 8 bytes and leaves a name of 4.
  const std::size_t nameLength = length - 4;
  if (nameLength == 0 || nameLength >= sizeof plan.name) return Refuse(plan, ImportProblem::kBadName);
  std::memcpy(plan.name, base, nameLength);
  plan.name[nameLength] = '\0';
  if (!IsSetStageName(plan.name)) return Refuse(plan, ImportProblem::kBadName);

  const long got = ReadBinaryFile(path, g_existing, sizeof g_existing);
  if (got < 0) return Refuse(plan, ImportProblem::kUnreadable);
  plan.size = static_cast<std::size_t>(got);
  if (plan.kind == ImportKind::kSet) {
    if (!DecodeStageSet(g_existing, plan.size, g_probe)) return Refuse(plan, ImportProblem::kDamagedSet);
  } else if (!IsPaintedStage(plan.name, g_existing, plan.size)) {
    return Refuse(plan, ImportProblem::kDamagedStage);
  }
  // Must come before the second read, which reuses g_existing. The size fits plan.bytes because a
  // set that decodes has exactly the length of a set, and a stage is 1452 bytes.
  std::memcpy(plan.bytes, g_existing, plan.size);

  const int n = std::snprintf(plan.target, sizeof plan.target, "%s/%s%s", kStageFolder, plan.name,
                              plan.kind == ImportKind::kSet ? kSetExtension : kStageExtension);
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof plan.target) return Refuse(plan, ImportProblem::kBadName);
  BinaryReadError error = BinaryReadError::kNone;
  const long there = ReadBinaryFile(plan.target, g_existing, sizeof g_existing, &error);
  if (there < 0) {
    // Only a missing file leaves the name free; after another read error something may be there,
    // so the import stops.
    if (error != BinaryReadError::kMissing) return Refuse(plan, ImportProblem::kFolderFileUnreadable);
    plan.place = ImportPlace::kNew;
  } else {
    const bool same = static_cast<std::size_t>(there) == plan.size && std::memcmp(g_existing, plan.bytes, plan.size) == 0;
    plan.place = same ? ImportPlace::kSame : ImportPlace::kDifferent;
  }
  return true;
}

bool CarryOutImport(const ImportPlan& plan) {
  if (plan.problem != ImportProblem::kNone) return false;
  if (plan.place == ImportPlace::kSame) return true;
  if (mkdir(kStageFolder, 0755) != 0 && errno != EEXIST) return false;
  return WriteBinaryFileAtomic(plan.target, plan.bytes, plan.size);
}
