#pragma once

// Marks what a library exports: the classes, functions and variables that hosts, back-ends, plug-ins and the Python
// module use. Every library builds with hidden visibility, so whatever is not marked stays inside its library.
#define VELMORA_API [[gnu::visibility("default")]]
