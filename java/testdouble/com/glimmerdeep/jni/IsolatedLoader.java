package com.glimmerdeep.jni;

import java.io.File;
import java.net.MalformedURLException;
import java.net.URL;
import java.net.URLClassLoader;

/** Loads a class from a jar in a class loader of its own, beside same-named classes of the class path. */
public final class IsolatedLoader {
    private IsolatedLoader() {}

    public static Class<?> load(String jarPath, String className) throws ClassNotFoundException, MalformedURLException {
        URL[] urls = {new File(jarPath).toURI().toURL()};
        @SuppressWarnings("resource")  // lives as long as its classes
        URLClassLoader loader = new URLClassLoader(urls, ClassLoader.getPlatformClassLoader());
        return Class.forName(className, false, loader);
    }
}
