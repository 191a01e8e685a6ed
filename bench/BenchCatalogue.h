#pragma once
// A large item master for the benchmarks: N items, each with a bar code,
// three price levels and a stock row. It is built once into a cache folder,
// keyed by its size and the database scripts, by a child run of the
// benchmark program, so the peak memory a run reports is the till's alone;
// each run copies the cached databases into a fresh demo home.
//
// A program using it passes "--items=N --build-catalogue=DIR" of its child
// run to BuildCatalogue and returns.
#include <QString>

#include <string>

struct TillOptions;
class TillHarness;

namespace bench {

// The option of the child run that builds a catalogue into a folder.
inline constexpr const char *kBuildCatalogueOption = "--build-catalogue=";

// Item i (1..N): its code, its EAN-13 bar code and its price at a level (1..3).
QString PluOf(int i);
QString BarcodeOf(int i);
double PriceOf(int i, int level);

// The child run: builds the catalogue's databases into dir; only complete
// files take their final names.
int BuildCatalogue(const QString &dir, int items);

// The folder beside the program that keeps the catalogues.
QString DefaultCatalogueCache();
// The cached catalogue of that size, built by a child run of this program
// when it is missing.
QString EnsureCatalogue(const QString &cache, int items);

// Makes the till's home take the catalogue's office databases.
void UseCatalogue(TillOptions &options, const QString &catalogue);
// Throws unless the till's item master holds the catalogue's last item.
void CheckCatalogue(TillHarness &till, int items);

// ---- the programs' own options, taken out of argv before the benchmark's

// What follows name ("--items=") in arg; null when arg is another option.
const char *OptionValue(const char *arg, const char *name);
// A whole number given to option arg: at least least, at most ten million.
int CountOption(const char *value, int least, const std::string &arg);

} // namespace bench
