// The program's entry: the toolkit, then the application's start-up.
#include "app/startup.h"
#include "db/primitives.h"
#include "ui/toolkit.h"

int main(int argc, char* argv[]) {
  ui::initToolkit(argc, argv);
  db::init_engine_state();
  quibo::startApplication();
}
