// Reading the host's input files and writing its output files.
//
// What a command writes appears whole or not at all: a file is written beside its
// destination and moved into place when complete, a folder of output is made beside
// its destination and moved in at the end. Nothing the command did not write is
// removed or replaced. A run locks the folder it writes; an output that is one of its
// inputs is refused; the temporaries go however the run ends, but for SIGKILL.
// Each concern has its header; this one brings them all.
#pragma once

#include "input_files.h"
#include "inputs_as_outputs.h"
#include "interrupts.h"
#include "output_folder.h"
#include "output_places.h"
#include "whole_files.h"
