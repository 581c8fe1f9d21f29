// What a settings read costs: (c) a REG_DWORD read through CSqliteRegistry against (d) the
// floor, a raw keyed SQLite read through a prepared statement on an equivalent table.
// The registry should stay within twice the floor. Enumerating the 2,000 subkeys of one
// key index by index is set against its floor, one SQLite SELECT of all their names in
// the same order on an equivalent table: enumeration must cost a small multiple of it,
// never n times it. Each benchmark reports per-call
// latency counters (p50_ns, p99_ns) besides the repetition median and p99.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchRuns.h"
#include "bench/Percentile.h"
#include "platform/Paths.h"
#include "platform/posix/SqliteRegistry.h"

namespace {

using kv::bench::P99;

// Number of distinct DWORD values stored under the model key; the reads cycle through all of them
// rather than hitting one row.
constexpr int kValues = 64;
const char* const kModelKey = "SOFTWARE\\KAVRO\\Corvane\\Setting\\VT-R700A";

// A scratch prefix for the benchmark's databases, removed when the program ends.
class CScratch {
 public:
  // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable, NUL-terminated buffer;
  // on failure m_sDir stays empty.
  CScratch() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kvbench-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data())) m_sDir = buf.data();
  }
  // Removal takes an error_code so a failure cannot throw out of the destructor; an empty
  // directory name is never passed to remove_all.
  ~CScratch() {
    std::error_code ec;
    if (!m_sDir.empty()) std::filesystem::remove_all(m_sDir, ec);
  }
  const std::string& Dir() const { return m_sDir; }

 private:
  std::string m_sDir;
};

// Function-local static: the directory is made on the first call and removed at program exit, so
// every benchmark here shares it and keeps to its own subdirectory ("registry", "raw", "enum",
// "rawenum").
const CScratch& Scratch() {
  static CScratch scratch;
  return scratch;
}

// Names "Value0" to "Value63", indexed the same way by the writes and by the timed reads.
std::vector<std::string> ValueNames() {
  std::vector<std::string> names;
  for (int i = 0; i < kValues; ++i) names.push_back("Value" + std::to_string(i));
  return names;
}

// Times every hundredth call on its own, so that the clock's cost stays out of the
// throughput figure but the tail is still seen.
class CLatency {
 public:
  // call receives the running iteration count n, starting at 1; the 100th, 200th and so on are
  // timed, so a run of 10,000 iterations yields 100 samples.
  template <typename F>
  void Run(benchmark::State& state, F&& call) {
    size_t n = 0;
    for (auto _ : state) {
      if (++n % 100 == 0) {
        auto start = std::chrono::steady_clock::now();
        call(n);
        auto end = std::chrono::steady_clock::now();
        m_samples.push_back(std::chrono::duration<double, std::nano>(end - start).count());
      } else {
        call(n);
      }
    }
    // A run under 100 iterations has no samples and sets no counters.
    if (m_samples.empty()) return;
    std::sort(m_samples.begin(), m_samples.end());
    state.counters["p50_ns"] = m_samples[m_samples.size() / 2];
    // Sorted index (size-1)*99/100: 100 samples give index 98, 1,000 give 989.
    state.counters["p99_ns"] = m_samples[(m_samples.size() - 1) * 99 / 100];
  }

 private:
  std::vector<double> m_samples;
};

// A plain SQLite database in WAL mode, as the registry's hives are, with the schema given;
// nullptr (and the benchmark skipped) when it cannot be opened.
sqlite3* OpenRawDatabase(benchmark::State& state, const std::string& name, const char* schema) {
  const std::string dir = Scratch().Dir() + "/" + name;
  std::filesystem::create_directories(dir);
  sqlite3* db = nullptr;
  // sqlite3_open can hand back a handle even when it fails, so it is closed before skipping.
  if (sqlite3_open((dir + "/raw.db").c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    state.SkipWithError("cannot open the database");
    return nullptr;
  }
  // WAL journaling as in the hives; IF NOT EXISTS in the schemas lets a later repetition reopen
  // the same file.
  sqlite3_exec(db, "PRAGMA journal_mode = WAL;", nullptr, nullptr, nullptr);
  sqlite3_exec(db, schema, nullptr, nullptr, nullptr);
  return db;
}

void BM_RegistryQueryDword(benchmark::State& state) {
  // Every repetition builds a new registry on the same prefix and rewrites the 64 values, so each
  // sees the same data.
  kv::CPaths paths = kv::CPaths::UnderPrefix(Scratch().Dir() + "/registry");
  kv::CSqliteRegistry reg(paths);
  std::vector<std::string> names = ValueNames();
  for (int i = 0; i < kValues; ++i) {
    if (reg.SetDword(kv::RegistryHive::CURRENT_USER, kModelKey, names[i], i) != 0) {
      state.SkipWithError("cannot write the registry");
      return;
    }
  }
  // Failures are counted rather than ended on, so the timed loop runs uninterrupted and the skip
  // comes after it.
  uint32_t failures = 0;
  CLatency latency;
  latency.Run(state, [&](size_t n) {
    uint32_t value = 0;
    // n % kValues rotates through the names: the call at n = 100 reads "Value36".
    failures += reg.QueryDword(kv::RegistryHive::CURRENT_USER, kModelKey, names[n % kValues],
                               &value) != 0;
    benchmark::DoNotOptimize(value);
  });
  if (failures) state.SkipWithError("registry reads failed");
}

void BM_SqliteKeyedRead(benchmark::State& state) {
  // Case-insensitive text columns and a (path, name) primary key on a WITHOUT ROWID table, so each
  // read is one lookup in the key's B-tree.
  sqlite3* db = OpenRawDatabase(state, "raw",
                                 "CREATE TABLE IF NOT EXISTS kv(path TEXT NOT NULL COLLATE NOCASE,"
                                 " name TEXT NOT NULL COLLATE NOCASE, value INTEGER,"
                                 " PRIMARY KEY(path, name)) WITHOUT ROWID;");
  if (!db) return;
  std::vector<std::string> names = ValueNames();
  sqlite3_stmt* insert = nullptr;
  // INSERT OR REPLACE lets a later repetition rerun the inserts on the existing file without key
  // conflicts.
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv VALUES(?1, ?2, ?3)", -1, &insert, nullptr);
  for (int i = 0; i < kValues; ++i) {
    sqlite3_bind_text(insert, 1, kModelKey, -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 2, names[i].c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int(insert, 3, i);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_stmt* select = nullptr;
  // Prepared once outside the timed loop, so each timed call pays only bind, step and reset.
  sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE path = ?1 AND name = ?2", -1, &select,
                     nullptr);
  uint32_t failures = 0;
  CLatency latency;
  latency.Run(state, [&](size_t n) {
    const std::string& name = names[n % kValues];
    sqlite3_bind_text(select, 1, kModelKey, -1, SQLITE_STATIC);
    sqlite3_bind_text(select, 2, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    uint32_t value = 0;
    if (sqlite3_step(select) == SQLITE_ROW) {
      value = static_cast<uint32_t>(sqlite3_column_int64(select, 0));
    } else {
      ++failures;
    }
    // Without the reset, the next call's binds would fail on a statement still mid-run.
    sqlite3_reset(select);
    benchmark::DoNotOptimize(value);
  });
  sqlite3_finalize(select);
  sqlite3_close(db);
  if (failures) state.SkipWithError("raw reads failed");
}

constexpr int kSubkeys = 2000;
const char* const kPresetKey = "SOFTWARE\\KAVRO\\Corvane\\PresetHWD";

// Names count down: i = 0 gives "Res2000", i = 1999 gives "Res1", so creation order differs from
// sorted text order.
std::string SubkeyName(int i) { return "Res" + std::to_string(kSubkeys - i); }

void BM_RegistryEnumSubkeys(benchmark::State& state) {
  kv::CPaths paths = kv::CPaths::UnderPrefix(Scratch().Dir() + "/enum");
  kv::CSqliteRegistry reg(paths);
  const std::string key = kPresetKey;
  for (int i = 0; i < kSubkeys; ++i) {
    if (reg.CreateKey(kv::RegistryHive::CURRENT_USER, key + "\\" + SubkeyName(i)) != 0) {
      state.SkipWithError("cannot write the registry");
      return;
    }
  }
  uint32_t failures = 0;
  // Each iteration enumerates from index 0 until EnumSubkey returns nonzero; index then equals the
  // number of names returned, which must be 2,000.
  for (auto _ : state) {
    std::string name;
    uint32_t index = 0;
    while (reg.EnumSubkey(kv::RegistryHive::CURRENT_USER, key, index, &name) == 0) ++index;
    failures += index != kSubkeys;
    benchmark::DoNotOptimize(name);
  }
  state.counters["subkeys"] = kSubkeys;
  if (failures) state.SkipWithError("enumeration missed subkeys");
}

void BM_SqliteSelectAllNames(benchmark::State& state) {
  sqlite3* db = OpenRawDatabase(state, "rawenum",
                                 "CREATE TABLE IF NOT EXISTS k(path TEXT NOT NULL COLLATE NOCASE,"
                                 " parent TEXT NOT NULL COLLATE NOCASE,"
                                 " name TEXT NOT NULL COLLATE NOCASE,"
                                 " PRIMARY KEY(path)) WITHOUT ROWID;"
                                 "CREATE INDEX IF NOT EXISTS k_parent ON k(parent);");
  if (!db) return;
  // One transaction around the 2,000 inserts, so they commit once rather than once per row.
  sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO k VALUES(?1, ?2, ?3)", -1, &insert, nullptr);
  for (int i = 0; i < kSubkeys; ++i) {
    const std::string name = SubkeyName(i);
    const std::string path = std::string(kPresetKey) + "\\" + name;
    // SQLITE_TRANSIENT makes SQLite copy the text, since path and name are locals remade each
    // pass.
    sqlite3_bind_text(insert, 1, path.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, kPresetKey, -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 3, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_stmt* select = nullptr;
  // Sorted by uppercase name, then exact name, so names equal but for case still come in a fixed
  // order; e.g. "Res1" < "Res10" < "Res100" < "Res1000" < "Res1001".
  sqlite3_prepare_v2(db, "SELECT name FROM k WHERE parent = ?1 ORDER BY upper(name), name", -1,
                     &select, nullptr);
  uint32_t failures = 0;
  for (auto _ : state) {
    sqlite3_bind_text(select, 1, kPresetKey, -1, SQLITE_STATIC);
    std::string name;
    int rows = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
      name.assign(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                  static_cast<size_t>(sqlite3_column_bytes(select, 0)));
      ++rows;
    }
    // Reset after each full pass so the next iteration's step restarts from the first row.
    sqlite3_reset(select);
    failures += rows != kSubkeys;
    benchmark::DoNotOptimize(name);
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  state.counters["subkeys"] = kSubkeys;
  if (failures) state.SkipWithError("raw select missed names");
}

// Repetition count comes from kv::bench::Runs; a p99 across repetitions is added beside the
// default aggregates, and only aggregates are shown.
BENCHMARK(BM_RegistryQueryDword)
    ->Repetitions(kv::bench::Runs(9))
    ->ComputeStatistics("p99", P99)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_SqliteKeyedRead)
    ->Repetitions(kv::bench::Runs(9))
    ->ComputeStatistics("p99", P99)
    ->DisplayAggregatesOnly(true);

BENCHMARK(BM_RegistryEnumSubkeys)->Unit(benchmark::kMillisecond)->Repetitions(kv::bench::Runs(5))->DisplayAggregatesOnly(true);
BENCHMARK(BM_SqliteSelectAllNames)->Unit(benchmark::kMillisecond)->Repetitions(kv::bench::Runs(5))->DisplayAggregatesOnly(true);

}  // namespace
