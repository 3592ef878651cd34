#pragma once
// For a program that links the print module instead of loading it (the tests, the Windows
// program): makes the linked module the one in force.
void LinkPrintModule();
