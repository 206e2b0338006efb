// placeholder until the embedding lands
