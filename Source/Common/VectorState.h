#pragma once

// Marks the upper halves of the processor's 256-bit vector registers as unused, on processors
// that have them (no effect elsewhere).
//
// Some library code (Qt's string hashing among it) leaves those halves in use on return. While
// they are, every plain SSE instruction of the thread (all of our floating-point code and the
// database drivers') waits on them, which made a long fetch about half again as slow. A new
// thread inherits the state of the thread that starts it, and this process's C library uses
// string functions that never clear it, so a worker started after one such call stays slow for
// good. Code about to spend long in its own loops calls this first.
void ClearUpperVectorState();
