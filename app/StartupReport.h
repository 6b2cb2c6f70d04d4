#pragma once

// Start-up timing marks for the start-up benchmark: with the environment
// variable TESSARYN_STARTUP_REPORT set to 1, each mark is written to standard
// output as "startup: <what>" and flushed at once. Otherwise nothing happens.
void reportStartupMark(const char* what);
