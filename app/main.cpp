// The declaration wizard. Its pages are not built yet: the engine beneath it
// comes first.
#include <cstdio>

int main() {
  std::puts("Norvane 2 Kelm: the wizard is not built yet; the engine beneath it comes first.");
  return 0;
}
