# The sanitizer settings of a test build's runs (sourced by test.sh and the soaks; CMake gives each
# test the same in KAVEX_SANITIZER_ENV). Settings already in the environment win.
#   detect_leaks=1 with tests/lsan.supp: leaks inside the system libraries the stand-ins load are
#   suppressed, every other leak fails.
#   intercept_tls_get_addr=0: the runtimes of GCC 12 and clang 14 take a block of dynamic thread
#   storage that malloc placed at one particular offset for the header old glibc versions had, and
#   the leak check at exit then reads a bogus range and dies ("Tracer caught signal 11").
_kavex_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:intercept_tls_get_addr=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$_kavex_root/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
unset _kavex_root
