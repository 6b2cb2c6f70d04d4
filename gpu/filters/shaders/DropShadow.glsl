    // A floating image casts a firmer shadow: full five depth steps above the ray.
    writeDensity(smoothstep(depthScaler, depthScaler * 5.0, excess));
}
