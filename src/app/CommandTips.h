#pragma once

namespace Ui {
class MainWindow;
}

// The tooltips of the window's tool buttons: what each does, with its keyboard shortcut. Set
// again after every language change.
namespace CommandTips {
void apply(Ui::MainWindow* ui);
}
