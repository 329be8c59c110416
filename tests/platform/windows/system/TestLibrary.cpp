// A tiny library for the loading and resource tests: two exports and embedded resources.
// KAVEX_TEST_EXPORT comes from the build: what makes a function an export of the library there.

KAVEX_TEST_EXPORT int kavex_test_add(int a, int b) { return a + b; }

// An address inside this library, to find its file from.
KAVEX_TEST_EXPORT const void* kavex_test_module_address() {
  static const int marker = 0;
  return &marker;
}
