package qz.test;

/** A class without the bridge's methods, for the native side's missing-method paths. */
public final class Bare {
    private Bare() {}
}
