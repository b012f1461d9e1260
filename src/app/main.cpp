// Placeholder entry until the window front-ends take over.
int main() { return 0; }
