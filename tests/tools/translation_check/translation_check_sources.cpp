// The checker is an executable, so its sources are compiled into this test program once, here.
#include "tools/translation_check/translation_checker.cpp"
