// The counter is an executable, so its sources are compiled into this test program once, here.
#include "tools/line_counter/line_counter.cpp"
