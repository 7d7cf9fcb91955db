// ヌベラシューターエディタ: the stage editor program.
#include "editor/editor.h"

int main() { return editor::EditorMain(); }
