#pragma once
// Gives the text receipt printer what it needs of the user interface: the
// "Print In Progress" window and the reading of logo pictures. The program
// installs them once at start, before anything prints.
void InstallTextPrinterHooks();
