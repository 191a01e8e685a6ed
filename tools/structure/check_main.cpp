// Links one library whole; it runs nothing.
int main() { return 0; }
