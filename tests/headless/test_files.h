// Scratch files for the headless tests: a fresh folder per test and small read/write helpers.
#pragma once

#include <string>
#include <vector>

// A fresh empty folder for the running test (absolute path, no spaces).
std::string TestFolder();
void WriteTextFile(const std::string& path, const std::string& text);
std::string ReadTextFile(const std::string& path);
std::vector<std::string> ReadLines(const std::string& path);
