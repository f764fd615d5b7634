// tallux-cli: the system without windows. Each sub-command is an entry of
// the catalogue of commands (app/catalogue.h): those the desktop has too
// come from src/app, those of the command line alone are added in their own
// file here.
#pragma once

#include <string>
#include <vector>

#include "app/catalogue.h"

namespace tallux::cli {

// "--net" anywhere on the command line: the network mode of /NET.
bool& networkOption();

// A command written against the arguments alone: the runner answers --help
// with its usage and hands it every other argument.
struct Command {
    const char* name;     // "check"
    const char* usage;    // "check --data DIR"
    const char* summary;  // one line, Swedish
    int (*run)(const std::vector<std::string>& args);  // args after the name; returns the exit status
};
struct Registrar {
    explicit Registrar(const Command& c);
};

// Small helpers for the sub-commands' arguments.
// Value of "--name VALUE" (or "--name=VALUE"), empty when absent.
std::string option(const std::vector<std::string>& args, const std::string& name);
bool flag(const std::vector<std::string>& args, const std::string& name);
// The whole text as a number lo..hi, or 0 when it is empty, not a number or
// out of range.
long numberIn(const std::string& text, long lo, long hi);
// Arguments that are neither options nor option values (valueOptions lists
// the options that take a value).
std::vector<std::string> positional(const std::vector<std::string>& args,
                                    const std::vector<std::string>& valueOptions);

}  // namespace tallux::cli
