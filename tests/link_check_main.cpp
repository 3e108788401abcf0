// The program of the layer link checks: each links one layer whole, with the
// layers below it, and does nothing. That it links is the check.
int main() { return 0; }
