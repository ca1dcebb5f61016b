#pragma once

class QPrinter;

// The one printer of the program: the print set-up dialog configures it and
// every print command and printing helper uses it.
QPrinter& ApplicationPrinter();
