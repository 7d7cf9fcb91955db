// The line input's field and list moved to the ui library; this name stays for the code that includes it.
#pragma once

#include "ui/line_input.h"
