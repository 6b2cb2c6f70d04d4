    // Relief a depth step above the ray starts the shadow; nine steps make it full.
    writeDensity(clamp((excess - depthScaler) / (depthScaler * 8.0), 0.0, 1.0));
}
