// The game's entry point; the headless runner and window loop land in the next commit.
int main() { return 0; }
