// A frame that still holds its words: lines 2 and 5 are named, and nothing else.
constexpr const char* kSaveFileName = "セーブデータ.pack";  // a file-name constant outside a header
void DrawSomething() {
  // "コメント" in a comment is fine
  DrawText(0, 0, "こんにちは", 0, 0);  // "ここも" is a comment
  DrawText(0, 0, "plain // not a comment", 0, 0); /* "ここ" */
}
