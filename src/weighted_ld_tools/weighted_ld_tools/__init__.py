"""weighted_ld_plot and weighted_ld_export: pictures and graph files of the networks
that weighted_ld writes."""
