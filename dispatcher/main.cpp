int main() { return 1; }  // replaced by the dispatcher work
