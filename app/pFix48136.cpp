// Program entry of the patch runner.
int main() { return 0; }
