// Purgix: overwrites chosen files many times, then renames and deletes them.
#include "ui/shred_app.h"

int main(int argc, char** argv) { return purgix::CShredApp().Run(argc, argv); }
