#pragma once
// Failures that leave a working program behind are not swallowed silently:
// called in a catch block, tells on standard error what was being done and
// what the exception said.
void WarnOfCaughtException(const char* doing) noexcept;
