#pragma once
// The program body, callable from tests: start, run the loop, free; ExeDir is set before. The exit code is 0 after a
// normal close, 1 when start-up failed (the reason on stderr and in the log), 3 after a crash.
int RunProgram(int argc, char** argv);
