// The program's entry: the toolkit, then the application's start-up.
#include "app/startup.h"
#include "ui/toolkit.h"

int main(int argc, char* argv[]) {
  ui::initToolkit(argc, argv);
  quibo::startApplication();
}
