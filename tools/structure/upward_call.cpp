// Stands for a shell unit calling a routine of the sale module. The routine
// is declared here rather than by its header, so the source compiles on its
// own and only the link can fail.
namespace taxcalc {
bool IsKnownCode(int code);
}

int main(int argc, char **) { return taxcalc::IsKnownCode(argc) ? 0 : 1; }
